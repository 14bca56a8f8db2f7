// The download-to file as the HTTP library's response stream: the body goes into the file while
// it arrives, so a download needs no memory in proportion to its size. It is written to a file of
// its own beside the target, created only when first needed (a request that fails before its
// response creates nothing), and moved over the target only once the query settles it: a body
// that breaks off never costs the player the file that was there.
//
// A resumable download writes to TARGET.part instead, a name that stays the same from one run of
// the game to the next: what arrived stays there when the download breaks off, and the next
// resumable download of the same target continues it. An incomplete body that the game keeps goes
// there too. Where a body goes depends on the response's status (only a 2xx answer's body is the
// file; another's is the server's message, kept in memory for the game to read), so writes wait
// until Place says where they go.
#pragma once

#include <cpprest/astreambuf.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "query/file_write_behind.hpp"

namespace fetchling::query {

// Where a download's body goes.
enum class PartPlacement {
  Beside,    // a new file beside the target (not resumable)
  Append,    // after the part's bytes: the server sent the rest
  Restart,   // over the part, emptied first: the server sent the whole file
  Complete,  // nowhere: the part is the whole file already
  Memory,    // into memory, up to a limit: the server's message, not the file
  Refuse,    // nowhere, and the part is left as it was
};

class DownloadFileBuffer final
    : public concurrency::streams::details::streambuf_state_manager<std::uint8_t> {
 public:
  struct Resumable {};
  explicit DownloadFileBuffer(std::string path);
  DownloadFileBuffer(std::string path, Resumable);
  ~DownloadFileBuffer() override;
  DownloadFileBuffer(const DownloadFileBuffer&) = delete;
  DownloadFileBuffer& operator=(const DownloadFileBuffer&) = delete;

  // Every body byte taken, wherever it went (the file, memory, or nowhere).
  std::uint64_t BytesTaken() const { return bytesTaken_; }
  // What the target's file will hold: the part's bytes kept and those written since, once every
  // byte taken is written.
  std::uint64_t BytesOnDisk();

  bool IsResumable() const { return resumable_; }
  // The bytes of the part file when the download started, which it asks the server to skip.
  std::uint64_t PartBytes() const { return partBytes_; }
  // Once: where the body goes. Writes before it wait for it. `memoryLimit`: the most bytes kept
  // in memory; those beyond are dropped.
  void Place(PartPlacement placement, std::uint64_t memoryLimit = 0);
  // Whether the body went to memory; its bytes, taken once the body is whole.
  bool InMemory() const;
  std::vector<std::uint8_t> TakeMemory();
  // What tells a later resume whether the server's file is still this one (its ETag, else its
  // Last-Modified), saved beside the part when the part is made; set before Place.
  void SetValidator(std::string validator);
  // The validator saved beside the part when the download started; empty when none.
  const std::string& SavedValidator() const { return savedValidator_; }
  // Closes the file and leaves what arrived as TARGET.part for a later resumable download to
  // continue; the target keeps what it had. 0, or the Windows code of the failure to move it.
  std::uint32_t KeepPart();
  // The Windows code of the first failure to open or write the file, once every byte taken is
  // written; 0 when none.
  std::uint32_t Error();

  // How the query ends for its file: moved over the target (a whole body), or deleted. Once only;
  // later writes fail. 0, or the Windows code of the failure to move or delete; nothing to do (no
  // file was created) is 0 too.
  std::uint32_t MoveOverTarget();
  // Whether MoveOverTarget put a file in the target's place.
  bool ReplacedTarget() const { return replacedTarget_; }
  std::uint32_t Discard();
  // The file being written, beside the target; empty before it was created.
  std::string WrittenPath() const;

  bool can_seek() const override { return false; }
  bool has_size() const override { return false; }
  size_t buffer_size(std::ios_base::openmode) const override { return 0; }
  void set_buffer_size(size_t, std::ios_base::openmode) override {}
  size_t in_avail() const override { return 0; }
  pos_type getpos(std::ios_base::openmode direction) const override;
  pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(-1); }
  pos_type seekoff(off_type offset, std::ios_base::seekdir way,
                   std::ios_base::openmode direction) override;
  bool acquire(std::uint8_t*& ptr, size_t& count) override;
  void release(std::uint8_t*, size_t) override {}

 protected:
  pplx::task<int_type> _putc(std::uint8_t ch) override;
  pplx::task<size_t> _putn(const std::uint8_t* ptr, size_t count) override;
  pplx::task<int_type> _bumpc() override { return pplx::task_from_result(traits::eof()); }
  int_type _sbumpc() override { return traits::eof(); }
  pplx::task<int_type> _getc() override { return pplx::task_from_result(traits::eof()); }
  int_type _sgetc() override { return traits::eof(); }
  pplx::task<int_type> _nextc() override { return pplx::task_from_result(traits::eof()); }
  pplx::task<int_type> _ungetc() override { return pplx::task_from_result(traits::eof()); }
  pplx::task<size_t> _getn(std::uint8_t*, size_t) override {
    return pplx::task_from_result<size_t>(0);
  }
  size_t _scopy(std::uint8_t*, size_t) override { return 0; }
  pplx::task<bool> _sync() override { return pplx::task_from_result(true); }
  std::uint8_t* _alloc(size_t) override { return nullptr; }
  void _commit(size_t) override {}
  pplx::task<void> _close_write() override;

 private:
  void OpenLocked();
  // Puts the bytes where the body was placed; false when the file fails them.
  bool TakeLocked(const std::uint8_t* bytes, size_t count);
  // Writes everything or records the failure; false on failure.
  bool WriteLocked(const std::uint8_t* bytes, size_t count);
  // Closes the file for good: nothing is created or written after it.
  void CloseLocked();
  // The written file's name, taken over by the caller; empty when there is none.
  std::string SettleLocked();

  struct PendingWrite {
    std::vector<std::uint8_t> bytes;
    pplx::task_completion_event<size_t> written;
  };
  // The writes that waited for Place, each told its outcome by the caller after the lock is left.
  using Outcomes = std::vector<std::pair<PendingWrite, bool>>;
  void PlaceLocked(PartPlacement placement);
  // Tells the waiting writes that were settled under the lock; after the lock is left, since
  // what they set off may write again.
  void TellSettled(std::unique_lock<std::mutex>& lock);

  // The validator's file, made when the part is made and deleted with it.
  void SaveValidatorLocked();
  void DeleteValidatorLocked();

  const std::string target_;
  const bool resumable_ = false;
  const std::string partPath_;
  std::uint64_t partBytes_ = 0;
  std::string savedValidator_;
  std::string validator_;
  bool inMemory_ = false;
  std::uint64_t memoryLimit_ = 0;
  std::vector<std::uint8_t> memory_;
  std::atomic<std::uint64_t> bytesTaken_{0};
  std::atomic<std::uint64_t> keptBytes_{0};
  bool placed_ = false;     // writes wait until the body is placed
  bool dropsBody_ = false;  // placed nowhere: the body is taken and dropped
  std::vector<PendingWrite> pending_;
  Outcomes settled_;
  mutable std::mutex mutex_;
  // Written behind the library's thread; kept once closed, for what it wrote.
  std::shared_ptr<FileWriteBehind> file_;
  std::string writtenPath_;  // empty until created, and again once moved or deleted
  bool opened_ = false;      // once: a closed file is not created again
  std::atomic<bool> replacedTarget_{false};
  std::atomic<std::uint64_t> bytesWritten_{0};  // taken for the file: the write position
  std::atomic<std::uint32_t> error_{0};
};

}  // namespace fetchling::query
