#include "query/download_file_buffer.hpp"

#include <system_error>
#include <utility>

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
    : streambuf_state_manager(std::ios_base::out), target_(std::move(path)) {}

DownloadFileBuffer::~DownloadFileBuffer() {
  const std::lock_guard<std::mutex> guard(mutex_);
  // A file never settled is this query's own and nobody else's: it goes.
  const std::string unsettled = SettleLocked();
  if (!unsettled.empty()) platform::DeleteFile(unsettled);
}

bool DownloadFileBuffer::Open() {
  const std::lock_guard<std::mutex> guard(mutex_);
  return OpenLocked();
}

bool DownloadFileBuffer::OpenLocked() {
  if (opened_) return file_.IsOpen();
  opened_ = true;
  platform::CreatedFile created = platform::CreateFileBeside(target_);
  if (!created.file.IsOpen()) {
    error_ = created.error;
    return false;
  }
  file_ = std::move(created.file);
  writtenPath_ = std::move(created.path);
  return true;
}

bool DownloadFileBuffer::WriteLocked(const std::uint8_t* bytes, size_t count) {
  if (!OpenLocked()) return false;
  const std::uint32_t failure = file_.Write(bytes, count);
  if (failure != platform::kErrorSuccess) {
    error_ = failure;
    return false;
  }
  bytesWritten_ += count;
  return true;
}

void DownloadFileBuffer::CloseLocked() {
  opened_ = true;
  const std::uint32_t failure = file_.Close();
  // Data the system could not keep at the close is as lost as a failed write.
  if (failure != platform::kErrorSuccess && error_ == platform::kErrorSuccess) error_ = failure;
}

std::string DownloadFileBuffer::SettleLocked() {
  CloseLocked();
  return std::exchange(writtenPath_, std::string());
}

std::uint32_t DownloadFileBuffer::MoveOverTarget() {
  const std::lock_guard<std::mutex> guard(mutex_);
  const std::string written = SettleLocked();
  if (written.empty()) return platform::kErrorSuccess;
  const std::uint32_t failure = platform::ReplaceFile(written, target_);
  // What could not take the target's place is not left behind.
  if (failure != platform::kErrorSuccess) platform::DeleteFile(written);
  return failure;
}

std::uint32_t DownloadFileBuffer::Discard() {
  const std::lock_guard<std::mutex> guard(mutex_);
  const std::string written = SettleLocked();
  return written.empty() ? platform::kErrorSuccess : platform::DeleteFile(written);
}

std::string DownloadFileBuffer::WrittenPath() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return writtenPath_;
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
    CloseLocked();
  }
  return streambuf_state_manager::_close_write();
}

}  // namespace fetchling::query
