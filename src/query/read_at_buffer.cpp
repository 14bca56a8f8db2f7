#include "query/read_at_buffer.hpp"

#include <system_error>

namespace fetchling::query {

ReadAtBuffer::ReadAtBuffer(std::uint64_t size)
    : streambuf_state_manager(std::ios_base::in), size_(size) {}

ReadAtBuffer::pos_type ReadAtBuffer::getpos(std::ios_base::openmode direction) const {
  if ((direction & std::ios_base::in) == 0) return pos_type(-1);
  const std::lock_guard<std::mutex> guard(mutex_);
  return pos_type(static_cast<off_type>(position_));
}

ReadAtBuffer::pos_type ReadAtBuffer::seekpos(pos_type position, std::ios_base::openmode direction) {
  if ((direction & std::ios_base::in) == 0) return pos_type(-1);
  const std::lock_guard<std::mutex> guard(mutex_);
  return SeekLocked(static_cast<off_type>(position));
}

ReadAtBuffer::pos_type ReadAtBuffer::seekoff(off_type offset, std::ios_base::seekdir way,
                                             std::ios_base::openmode direction) {
  if ((direction & std::ios_base::in) == 0) return pos_type(-1);
  const std::lock_guard<std::mutex> guard(mutex_);
  const auto base = static_cast<std::int64_t>(way == std::ios_base::beg   ? 0
                                              : way == std::ios_base::cur ? position_
                                                                          : size_);
  return SeekLocked(base + offset);
}

bool ReadAtBuffer::acquire(std::uint8_t*& ptr, size_t& count) {
  // Nothing is buffered: every read goes to the source.
  ptr = nullptr;
  count = 0;
  return false;
}

pplx::task<size_t> ReadAtBuffer::_getn(std::uint8_t* ptr, size_t count) {
  const std::lock_guard<std::mutex> guard(mutex_);
  if (const std::optional<size_t> read = ReadLocked(ptr, count, true)) {
    return pplx::task_from_result(*read);
  }
  return pplx::task_from_exception<size_t>(std::system_error(
      std::make_error_code(std::errc::io_error), "the body file could not be read"));
}

size_t ReadAtBuffer::_scopy(std::uint8_t* ptr, size_t count) {
  const std::lock_guard<std::mutex> guard(mutex_);
  return ReadLocked(ptr, count, false).value_or(0);
}

pplx::task<ReadAtBuffer::int_type> ReadAtBuffer::_bumpc() {
  return pplx::task_from_result(_sbumpc());
}

ReadAtBuffer::int_type ReadAtBuffer::_sbumpc() {
  const std::lock_guard<std::mutex> guard(mutex_);
  return ByteLocked(true);
}

pplx::task<ReadAtBuffer::int_type> ReadAtBuffer::_getc() {
  return pplx::task_from_result(_sgetc());
}

ReadAtBuffer::int_type ReadAtBuffer::_sgetc() {
  const std::lock_guard<std::mutex> guard(mutex_);
  return ByteLocked(false);
}

pplx::task<ReadAtBuffer::int_type> ReadAtBuffer::_nextc() {
  const std::lock_guard<std::mutex> guard(mutex_);
  if (position_ < size_) ++position_;
  return pplx::task_from_result(ByteLocked(false));
}

pplx::task<ReadAtBuffer::int_type> ReadAtBuffer::_ungetc() {
  const std::lock_guard<std::mutex> guard(mutex_);
  if (position_ == 0) return pplx::task_from_result(traits::eof());
  --position_;
  return pplx::task_from_result(ByteLocked(false));
}

pplx::task<void> ReadAtBuffer::_close_read() {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    CloseSource();
  }
  return streambuf_state_manager::_close_read();
}

std::optional<size_t> ReadAtBuffer::ReadLocked(std::uint8_t* ptr, size_t count, bool advance) {
  // The body ends at the size measured when it was set, which is what the request announced.
  if (position_ >= size_) return 0;
  if (count > size_ - position_) count = static_cast<size_t>(size_ - position_);
  const std::optional<size_t> read = ReadSource(position_, ptr, count);
  if (read && advance) position_ += *read;
  return read;
}

ReadAtBuffer::int_type ReadAtBuffer::ByteLocked(bool advance) {
  std::uint8_t byte = 0;
  const std::optional<size_t> read = ReadLocked(&byte, 1, advance);
  return read.value_or(0) == 1 ? static_cast<int_type>(byte) : traits::eof();
}

ReadAtBuffer::pos_type ReadAtBuffer::SeekLocked(std::int64_t position) {
  if (position < 0 || static_cast<std::uint64_t>(position) > size_) return pos_type(-1);
  position_ = static_cast<std::uint64_t>(position);
  return pos_type(static_cast<off_type>(position));
}

}  // namespace fetchling::query
