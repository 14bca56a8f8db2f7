// The download-to file as the HTTP library's response stream: the body goes into the file while
// it arrives, so a download needs no memory in proportion to its size. It is written to a file of
// its own beside the target, created only when first needed (a request that fails before its
// response creates nothing), and moved over the target only once the query settles it: a body
// that breaks off never costs the player the file that was there.
#pragma once

#include <cpprest/astreambuf.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/file.hpp"

namespace fetchling::query {

class DownloadFileBuffer final
    : public concurrency::streams::details::streambuf_state_manager<std::uint8_t> {
 public:
  explicit DownloadFileBuffer(std::string path);
  ~DownloadFileBuffer() override;
  DownloadFileBuffer(const DownloadFileBuffer&) = delete;
  DownloadFileBuffer& operator=(const DownloadFileBuffer&) = delete;

  // Creates the file beside the target unless that was done already; false when it cannot be.
  bool Open();
  std::uint64_t BytesWritten() const { return bytesWritten_; }
  // The Windows code of the first failure to open or write the file; 0 when none.
  std::uint32_t Error() const { return error_; }

  // How the query ends for its file: moved over the target (a whole body, or an incomplete one
  // the game asked to keep), or deleted. Once only; later writes fail. 0, or the Windows code of
  // the failure to move or delete; nothing to do (no file was created) is 0 too.
  std::uint32_t MoveOverTarget();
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
  bool OpenLocked();
  // Writes everything or records the failure; false on failure.
  bool WriteLocked(const std::uint8_t* bytes, size_t count);
  // Closes the file for good: nothing is created or written after it.
  void CloseLocked();
  // The written file's name, taken over by the caller; empty when there is none.
  std::string SettleLocked();

  const std::string target_;
  mutable std::mutex mutex_;
  platform::File file_;
  std::string writtenPath_;  // empty until created, and again once moved or deleted
  bool opened_ = false;      // once: a closed file is not created again
  std::atomic<std::uint64_t> bytesWritten_{0};
  std::atomic<std::uint32_t> error_{0};
};

}  // namespace fetchling::query
