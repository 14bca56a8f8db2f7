// A request body as the HTTP library's request stream, over a source read at a position (a file,
// or a form's parts). A block is read where the library asks for it, on that thread, and the read
// is done when the call returns: the library goes on with the block at once, with no hand-over to
// another thread per block (the library's own file streams read each block on a thread of their
// own). Nothing is buffered here, and the library seeks back to the start when it sends a request
// again, so the source is read afresh.
#pragma once

#include <cpprest/astreambuf.h>

#include <cstdint>
#include <mutex>
#include <optional>

namespace fetchling::query {

class ReadAtBuffer : public concurrency::streams::details::streambuf_state_manager<std::uint8_t> {
 public:
  explicit ReadAtBuffer(std::uint64_t size);
  ReadAtBuffer(const ReadAtBuffer&) = delete;
  ReadAtBuffer& operator=(const ReadAtBuffer&) = delete;

  bool can_seek() const override { return true; }
  bool has_size() const override { return true; }
  utility::size64_t size() const override { return size_; }
  size_t buffer_size(std::ios_base::openmode) const override { return 0; }
  void set_buffer_size(size_t, std::ios_base::openmode) override {}
  size_t in_avail() const override { return 0; }
  pos_type getpos(std::ios_base::openmode direction) const override;
  pos_type seekpos(pos_type position, std::ios_base::openmode direction) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir way,
                   std::ios_base::openmode direction) override;
  bool acquire(std::uint8_t*& ptr, size_t& count) override;
  void release(std::uint8_t*, size_t) override {}

 protected:
  // Up to `count` bytes of the body from `offset`, which is below the size; nothing on a failure.
  // Called under the buffer's lock.
  virtual std::optional<size_t> ReadSource(std::uint64_t offset, std::uint8_t* ptr,
                                           size_t count) = 0;
  // Lets go of the source once the library has read what it wanted; under the buffer's lock.
  virtual void CloseSource() = 0;

  pplx::task<int_type> _putc(std::uint8_t) override {
    return pplx::task_from_result(traits::eof());
  }
  pplx::task<size_t> _putn(const std::uint8_t*, size_t) override {
    return pplx::task_from_result<size_t>(0);
  }
  std::uint8_t* _alloc(size_t) override { return nullptr; }
  void _commit(size_t) override {}
  pplx::task<bool> _sync() override { return pplx::task_from_result(true); }

  pplx::task<size_t> _getn(std::uint8_t* ptr, size_t count) override;
  size_t _scopy(std::uint8_t* ptr, size_t count) override;
  pplx::task<int_type> _bumpc() override;
  int_type _sbumpc() override;
  pplx::task<int_type> _getc() override;
  int_type _sgetc() override;
  pplx::task<int_type> _nextc() override;
  pplx::task<int_type> _ungetc() override;
  pplx::task<void> _close_read() override;

 private:
  // Reads at the position, moving it past what was read when `advance`; nothing on a failure.
  std::optional<size_t> ReadLocked(std::uint8_t* ptr, size_t count, bool advance);
  // The byte at the position, moving past it when `advance`; EOF at the end or on a failure.
  int_type ByteLocked(bool advance);
  // Moves the position to `position` when it is within the body; the position, or -1.
  pos_type SeekLocked(std::int64_t position);

  mutable std::mutex mutex_;
  const std::uint64_t size_;
  std::uint64_t position_ = 0;
};

}  // namespace fetchling::query
