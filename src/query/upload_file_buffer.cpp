/*
 * Serves a file as a read-only, seekable byte stream whose length is fixed when it is opened.
 * Reads and seeks meet at one shared position: the public calls take the mutex, then a helper
 * ending in Locked checks the bounds and moves that position. Reads finish before the call
 * returns, so the tasks handed back are already complete. The mutex is not recursive, so the
 * helpers must be entered with it held and must not take it again.
 */
#include "query/upload_file_buffer.hpp"

#include <limits>
#include <system_error>
#include <utility>

namespace fetchling::query {

std::shared_ptr<UploadFileBuffer> UploadFileBuffer::Open(const std::string& path) {
  platform::File file = platform::OpenFileToRead(path);
  // A failed open is not tested separately: it shows up here as a missing size.
  const std::optional<std::uint64_t> size = file.Size();
  // A size the library's positions cannot hold is as unknown as none.
  if (!size || *size > static_cast<std::uint64_t>(std::numeric_limits<off_type>::max())) {
    return nullptr;
  }
  return std::make_shared<UploadFileBuffer>(std::move(file), *size);
}

UploadFileBuffer::UploadFileBuffer(platform::File file, std::uint64_t size)
    : streambuf_state_manager(std::ios_base::in), file_(std::move(file)), size_(size) {}

UploadFileBuffer::pos_type UploadFileBuffer::getpos(std::ios_base::openmode direction) const {
  // There is no write position, so a request that does not include reading gets -1, here and in
  // both seeks.
  if ((direction & std::ios_base::in) == 0) return pos_type(-1);
  const std::lock_guard<std::mutex> guard(mutex_);
  return pos_type(static_cast<off_type>(position_));
}

UploadFileBuffer::pos_type UploadFileBuffer::seekpos(pos_type position,
                                                     std::ios_base::openmode direction) {
  if ((direction & std::ios_base::in) == 0) return pos_type(-1);
  const std::lock_guard<std::mutex> guard(mutex_);
  return SeekLocked(static_cast<off_type>(position));
}

UploadFileBuffer::pos_type UploadFileBuffer::seekoff(off_type offset, std::ios_base::seekdir way,
                                                     std::ios_base::openmode direction) {
  if ((direction & std::ios_base::in) == 0) return pos_type(-1);
  const std::lock_guard<std::mutex> guard(mutex_);
  // The offset counts from the start, the current position or the end: with 100 bytes, -10 from
  // the end lands on 90.
  const auto base = static_cast<std::int64_t>(way == std::ios_base::beg   ? 0
                                              : way == std::ios_base::cur ? position_
                                                                          : size_);
  return SeekLocked(base + offset);
}

bool UploadFileBuffer::acquire(std::uint8_t*& ptr, size_t& count) {
  // Nothing is buffered: every read goes to the file.
  ptr = nullptr;
  // False with no block says only that nothing can be lent out, not that the body has ended; the
  // caller then reads by copying.
  count = 0;
  return false;
}

pplx::task<size_t> UploadFileBuffer::_getn(std::uint8_t* ptr, size_t count) {
  const std::lock_guard<std::mutex> guard(mutex_);
  // Zero bytes is a valid result meaning the end, so a failed read has to become an exception to
  // be told apart from it.
  if (const std::optional<size_t> read = ReadLocked(ptr, count, true)) {
    return pplx::task_from_result(*read);
  }
  return pplx::task_from_exception<size_t>(std::system_error(
      std::make_error_code(std::errc::io_error), "the body file could not be read"));
}

size_t UploadFileBuffer::_scopy(std::uint8_t* ptr, size_t count) {
  const std::lock_guard<std::mutex> guard(mutex_);
  // This peek leaves the position alone and has no way to report an error: a failed read looks
  // like the end.
  return ReadLocked(ptr, count, false).value_or(0);
}

pplx::task<UploadFileBuffer::int_type> UploadFileBuffer::_bumpc() {
  // The lock is taken inside the call; taking it here as well would deadlock.
  return pplx::task_from_result(_sbumpc());
}

UploadFileBuffer::int_type UploadFileBuffer::_sbumpc() {
  const std::lock_guard<std::mutex> guard(mutex_);
  return ByteLocked(true);
}

pplx::task<UploadFileBuffer::int_type> UploadFileBuffer::_getc() {
  return pplx::task_from_result(_sgetc());
}

UploadFileBuffer::int_type UploadFileBuffer::_sgetc() {
  const std::lock_guard<std::mutex> guard(mutex_);
  return ByteLocked(false);
}

pplx::task<UploadFileBuffer::int_type> UploadFileBuffer::_nextc() {
  const std::lock_guard<std::mutex> guard(mutex_);
  // Steps first, then peeks: at position 2 of 3 bytes it moves to 3 and gives EOF, and further
  // calls stay there.
  if (position_ < size_) ++position_;
  return pplx::task_from_result(ByteLocked(false));
}

pplx::task<UploadFileBuffer::int_type> UploadFileBuffer::_ungetc() {
  const std::lock_guard<std::mutex> guard(mutex_);
  // Nothing precedes the first byte, so the position stays at 0.
  if (position_ == 0) return pplx::task_from_result(traits::eof());
  --position_;
  return pplx::task_from_result(ByteLocked(false));
}

pplx::task<void> UploadFileBuffer::_close_read() {
  {
    // Waits for a read in progress before closing the file, and lets go of the lock before the
    // base class updates its own state.
    const std::lock_guard<std::mutex> guard(mutex_);
    file_.Close();
  }
  return streambuf_state_manager::_close_read();
}

std::optional<size_t> UploadFileBuffer::ReadLocked(std::uint8_t* ptr, size_t count, bool advance) {
  // The body ends where the file ended when it was set, which is what the request announced.
  if (position_ >= size_) return 0;
  // The check above keeps this subtraction from wrapping. With 10 bytes and position 8, a request
  // for 5 is cut to 2.
  if (count > size_ - position_) count = static_cast<size_t>(size_ - position_);
  const std::optional<size_t> read = file_.ReadAt(position_, ptr, count);
  // Advances by what was really read, so after a short read the next one continues without a gap.
  if (read && advance) position_ += *read;
  return read;
}

UploadFileBuffer::int_type UploadFileBuffer::ByteLocked(bool advance) {
  std::uint8_t byte = 0;
  const std::optional<size_t> read = ReadLocked(&byte, 1, advance);
  // A byte of 0xFF becomes 255, which stays distinct from EOF.
  return read.value_or(0) == 1 ? static_cast<int_type>(byte) : traits::eof();
}

UploadFileBuffer::pos_type UploadFileBuffer::SeekLocked(std::int64_t position) {
  // The end itself is a valid position, where reads give nothing; a refused seek leaves the old
  // position in place.
  if (position < 0 || static_cast<std::uint64_t>(position) > size_) return pos_type(-1);
  position_ = static_cast<std::uint64_t>(position);
  return pos_type(static_cast<off_type>(position));
}

}  // namespace fetchling::query
