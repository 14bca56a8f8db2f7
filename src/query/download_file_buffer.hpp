// The download-to file as the HTTP library's response stream: the body goes into the file while
// it arrives, so a download needs no memory in proportion to its size. The file is created, or
// emptied when it exists, only when first needed: a request that fails before its response
// creates no file, and an existing file never keeps the tail of its old contents.
#pragma once

#include <cpprest/astreambuf.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace fetchling::query {

class DownloadFileBuffer final
    : public concurrency::streams::details::streambuf_state_manager<std::uint8_t> {
 public:
  explicit DownloadFileBuffer(std::string path);
  ~DownloadFileBuffer() override;
  DownloadFileBuffer(const DownloadFileBuffer&) = delete;
  DownloadFileBuffer& operator=(const DownloadFileBuffer&) = delete;

  // Creates or empties the file unless that was done already; false when it cannot be.
  bool Open();
  std::uint64_t BytesWritten() const { return bytesWritten_; }
  // The Windows code of the first failure to open or write the file; 0 when none.
  std::uint32_t Error() const { return error_; }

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
  void CloseLocked();

  const std::string path_;
  std::mutex mutex_;
  int descriptor_ = -1;
  bool opened_ = false;  // once: a closed file is not created again
  std::atomic<std::uint64_t> bytesWritten_{0};
  std::atomic<std::uint32_t> error_{0};
};

}  // namespace fetchling::query
