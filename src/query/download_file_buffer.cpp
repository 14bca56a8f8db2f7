#include "query/download_file_buffer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/files.hpp"
#include "platform/system_error.hpp"

namespace fetchling::query {
namespace {

constexpr std::uint32_t kNotOpen = platform::kErrorAccessDenied;

pplx::task<size_t> WriteFailed() {
  return pplx::task_from_exception<size_t>(std::system_error(
      std::make_error_code(std::errc::io_error), "the download file could not be written"));
}

}  // namespace

DownloadFileBuffer::DownloadFileBuffer(std::string path)
    : streambuf_state_manager(std::ios_base::out), path_(std::move(path)) {}

DownloadFileBuffer::~DownloadFileBuffer() {
  const std::lock_guard<std::mutex> guard(mutex_);
  CloseLocked();
}

bool DownloadFileBuffer::Open() {
  const std::lock_guard<std::mutex> guard(mutex_);
  return OpenLocked();
}

bool DownloadFileBuffer::OpenLocked() {
  if (opened_) return descriptor_ >= 0;
  opened_ = true;
  const std::string native = platform::NativePath(path_);
  descriptor_ = ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor_ >= 0) return true;
  if (errno == ENOENT) {
    // Tells a missing folder (3) from a missing file (2), as Windows does.
    error_ = platform::GetFileAttributes(native).error;
    if (error_ == platform::kErrorSuccess) error_ = platform::kErrorFileNotFound;
  } else {
    error_ = platform::SystemErrorFromErrno(errno);
  }
  return false;
}

bool DownloadFileBuffer::WriteLocked(const std::uint8_t* bytes, size_t count) {
  if (!OpenLocked()) return false;
  while (count > 0) {
    const ssize_t written = ::write(descriptor_, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = platform::SystemErrorFromErrno(errno);
      return false;
    }
    bytes += written;
    count -= static_cast<size_t>(written);
    bytesWritten_ += static_cast<std::uint64_t>(written);
  }
  return true;
}

void DownloadFileBuffer::CloseLocked() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

DownloadFileBuffer::pos_type DownloadFileBuffer::getpos(std::ios_base::openmode direction) const {
  if ((direction & std::ios_base::out) == 0) return pos_type(-1);
  return pos_type(static_cast<off_type>(bytesWritten_.load()));
}

DownloadFileBuffer::pos_type DownloadFileBuffer::seekoff(off_type offset,
                                                         std::ios_base::seekdir way,
                                                         std::ios_base::openmode direction) {
  // Only asking where the write head is can be answered: the file is written straight through.
  if (offset == 0 && way == std::ios_base::cur) return getpos(direction);
  return pos_type(-1);
}

bool DownloadFileBuffer::acquire(std::uint8_t*& ptr, size_t& count) {
  ptr = nullptr;
  count = 0;
  return false;
}

pplx::task<DownloadFileBuffer::int_type> DownloadFileBuffer::_putc(std::uint8_t ch) {
  const std::lock_guard<std::mutex> guard(mutex_);
  if (!WriteLocked(&ch, 1)) return pplx::task_from_result(traits::eof());
  return pplx::task_from_result(static_cast<int_type>(ch));
}

pplx::task<size_t> DownloadFileBuffer::_putn(const std::uint8_t* ptr, size_t count) {
  const std::lock_guard<std::mutex> guard(mutex_);
  if (!WriteLocked(ptr, count)) {
    if (error_ == platform::kErrorSuccess) error_ = kNotOpen;
    return WriteFailed();
  }
  return pplx::task_from_result(count);
}

pplx::task<void> DownloadFileBuffer::_close_write() {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    // Nothing is created after the close: a cancelled download that never started stays absent.
    opened_ = true;
    CloseLocked();
  }
  return streambuf_state_manager::_close_write();
}

}  // namespace fetchling::query
