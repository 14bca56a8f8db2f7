#include "query/download_file_buffer.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/files.hpp"
#include "platform/system_error.hpp"
#include "query/target_validator_file.hpp"

namespace fetchling::query {
namespace {

constexpr std::uint32_t kNotOpen = platform::kErrorAccessDenied;

pplx::task<size_t> WriteFailed() {
  return pplx::task_from_exception<size_t>(std::system_error(
      std::make_error_code(std::errc::io_error), "the download file could not be written"));
}

std::string ValidatorPath(const std::string& part) {
  return part + ".validator";
}

}  // namespace

DownloadFileBuffer::DownloadFileBuffer(std::string path)
    : streambuf_state_manager(std::ios_base::out),
      target_(std::move(path)),
      partPath_(target_ + ".part") {}

DownloadFileBuffer::DownloadFileBuffer(std::string path, Resumable)
    : streambuf_state_manager(std::ios_base::out),
      target_(std::move(path)),
      resumable_(true),
      partPath_(target_ + ".part"),
      partBytes_(platform::RegularFileSize(partPath_).value_or(0)) {
  if (partBytes_ > 0) {
    savedValidator_ = platform::ReadWholeFile(ValidatorPath(partPath_)).value_or(std::string());
  }
}

DownloadFileBuffer::~DownloadFileBuffer() {
  std::unique_lock<std::mutex> lock(mutex_);
  // A file never settled is this query's own and nobody else's: it goes. A part file stays for
  // the next download to continue.
  const std::string unsettled = SettleLocked();
  if (!unsettled.empty() && !resumable_) platform::DeleteFile(unsettled);
  TellSettled(lock);
}

void DownloadFileBuffer::Place(PartPlacement placement, std::uint64_t memoryLimit) {
  std::unique_lock<std::mutex> lock(mutex_);
  memoryLimit_ = memoryLimit;
  PlaceLocked(placement);
  TellSettled(lock);
}

bool DownloadFileBuffer::InMemory() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return inMemory_;
}

std::vector<std::uint8_t> DownloadFileBuffer::TakeMemory() {
  const std::lock_guard<std::mutex> guard(mutex_);
  return std::exchange(memory_, {});
}

void DownloadFileBuffer::SetValidator(std::string validator) {
  const std::lock_guard<std::mutex> guard(mutex_);
  validator_ = std::move(validator);
}

void DownloadFileBuffer::SaveValidatorLocked() {
  const std::string path = ValidatorPath(partPath_);
  if (validator_.empty()) {
    // A validator of an earlier file would pass this one off as unchanged.
    platform::DeleteFile(path);
    return;
  }
  platform::CreatedFile saved = platform::OpenFileAt(path, false);
  // Without it a later resume only goes without If-Range, as for a server that gives none.
  if (saved.file.IsOpen()) saved.file.Write(validator_.data(), validator_.size());
}

void DownloadFileBuffer::DeleteValidatorLocked() {
  platform::DeleteFile(ValidatorPath(partPath_));
}

void DownloadFileBuffer::PlaceLocked(PartPlacement placement) {
  if (placed_) return;
  placed_ = true;
  switch (placement) {
    case PartPlacement::Beside:
      OpenLocked();
      break;
    case PartPlacement::Append:
    case PartPlacement::Restart: {
      platform::CreatedFile opened =
          platform::OpenFileAt(partPath_, placement == PartPlacement::Append);
      if (!opened.file.IsOpen()) {
        error_ = opened.error;
        break;
      }
      file_ = std::make_shared<FileWriteBehind>(std::move(opened.file));
      writtenPath_ = partPath_;
      if (placement == PartPlacement::Append) {
        keptBytes_ = partBytes_;
      } else {
        SaveValidatorLocked();
      }
      break;
    }
    case PartPlacement::Complete:
      writtenPath_ = partPath_;
      keptBytes_ = partBytes_;
      dropsBody_ = true;
      break;
    case PartPlacement::Memory:
      inMemory_ = true;
      break;
    case PartPlacement::Refuse:
      dropsBody_ = true;
      break;
  }
  opened_ = true;
  for (PendingWrite& write : pending_) {
    const bool written = TakeLocked(write.bytes.data(), write.bytes.size());
    settled_.emplace_back(std::move(write), written);
  }
  pending_.clear();
}

void DownloadFileBuffer::TellSettled(std::unique_lock<std::mutex>& lock) {
  Outcomes outcomes = std::exchange(settled_, Outcomes());
  lock.unlock();
  for (auto& [write, written] : outcomes) {
    if (written) {
      write.written.set(write.bytes.size());
    } else {
      write.written.set_exception(std::system_error(std::make_error_code(std::errc::io_error),
                                                    "the download file could not be written"));
    }
  }
}

std::uint32_t DownloadFileBuffer::KeepPart() {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::string written = SettleLocked();
  std::uint32_t failure = platform::kErrorSuccess;
  if (!resumable_ && !written.empty()) {
    // The file of this query's own takes the name a resumable download continues.
    failure = platform::ReplaceFile(written, partPath_);
    if (failure == platform::kErrorSuccess) {
      SaveValidatorLocked();
    } else {
      platform::DeleteFile(written);
    }
  }
  TellSettled(lock);
  return failure;
}

void DownloadFileBuffer::OpenLocked() {
  if (opened_) return;
  opened_ = true;
  platform::CreatedFile created = platform::CreateFileBeside(target_);
  if (!created.file.IsOpen()) {
    error_ = created.error;
    return;
  }
  file_ = std::make_shared<FileWriteBehind>(std::move(created.file));
  writtenPath_ = std::move(created.path);
}

bool DownloadFileBuffer::TakeLocked(const std::uint8_t* bytes, size_t count) {
  bytesTaken_ += count;
  if (dropsBody_) return true;
  if (inMemory_) {
    const std::uint64_t room = memoryLimit_ - std::min<std::uint64_t>(memoryLimit_, memory_.size());
    memory_.insert(memory_.end(), bytes, bytes + std::min<std::uint64_t>(room, count));
    return true;
  }
  return WriteLocked(bytes, count);
}

bool DownloadFileBuffer::WriteLocked(const std::uint8_t* bytes, size_t count) {
  if (!file_) return false;
  const std::uint32_t failure = file_->Write(bytes, count);
  if (failure != platform::kErrorSuccess) {
    error_ = failure;
    return false;
  }
  bytesWritten_ += count;
  return true;
}

void DownloadFileBuffer::CloseLocked() {
  // Writes still waiting for their place never get one.
  PlaceLocked(PartPlacement::Refuse);
  opened_ = true;
  if (!file_) return;
  // What is still on its way to the file goes first. Data the system could not keep at the close
  // is as lost as a failed write.
  const std::uint32_t failure = file_->Close();
  if (failure != platform::kErrorSuccess && error_ == platform::kErrorSuccess) error_ = failure;
}

std::string DownloadFileBuffer::SettleLocked() {
  CloseLocked();
  return std::exchange(writtenPath_, std::string());
}

std::uint32_t DownloadFileBuffer::MoveOverTarget() {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::string written = SettleLocked();
  TellSettled(lock);
  if (written.empty()) return platform::kErrorSuccess;
  // A validator kept beside the target speaks for the bytes there now, and no longer will; the
  // download that asked for it keeps the new one once the move is done.
  ForgetTargetValidator(target_);
  const std::uint32_t failure = platform::ReplaceFile(written, target_);
  replacedTarget_ = failure == platform::kErrorSuccess;
  // What could not take the target's place is not left behind; a part file stays to resume.
  if (failure != platform::kErrorSuccess && !resumable_) platform::DeleteFile(written);
  if (failure == platform::kErrorSuccess && resumable_) DeleteValidatorLocked();
  return failure;
}

std::uint32_t DownloadFileBuffer::Discard() {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::string written = SettleLocked();
  TellSettled(lock);
  if (resumable_) {
    // The part file is this download's own, whether or not this run wrote to it.
    DeleteValidatorLocked();
    const std::uint32_t failure = platform::DeleteFile(partPath_);
    return failure == platform::kErrorFileNotFound ? platform::kErrorSuccess : failure;
  }
  return written.empty() ? platform::kErrorSuccess : platform::DeleteFile(written);
}

std::uint32_t DownloadFileBuffer::Error() {
  const std::lock_guard<std::mutex> guard(mutex_);
  if (file_) {
    const std::uint32_t failure = file_->Flush();
    if (failure != platform::kErrorSuccess && error_ == platform::kErrorSuccess) error_ = failure;
  }
  return error_;
}

std::uint64_t DownloadFileBuffer::BytesOnDisk() {
  const std::lock_guard<std::mutex> guard(mutex_);
  if (!file_) return keptBytes_;
  file_->Flush();
  return keptBytes_ + file_->Written();
}

std::string DownloadFileBuffer::WrittenPath() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return resumable_ ? partPath_ : writtenPath_;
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
  return _putn(&ch, 1).then([ch](pplx::task<size_t> written) {
    try {
      return written.get() == 1 ? static_cast<int_type>(ch) : traits::eof();
    } catch (const std::exception&) {
      return traits::eof();
    }
  });
}

pplx::task<size_t> DownloadFileBuffer::_putn(const std::uint8_t* ptr, size_t count) {
  const std::lock_guard<std::mutex> guard(mutex_);
  if (!placed_) {
    // The library sends no more until this write is done, so at most a block waits here.
    pending_.push_back(PendingWrite{std::vector<std::uint8_t>(ptr, ptr + count), {}});
    return pplx::create_task(pending_.back().written);
  }
  if (!TakeLocked(ptr, count)) {
    if (error_ == platform::kErrorSuccess) error_ = kNotOpen;
    return WriteFailed();
  }
  return pplx::task_from_result(count);
}

pplx::task<void> DownloadFileBuffer::_close_write() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Nothing is created after the close: a cancelled download that never started stays absent.
    CloseLocked();
    TellSettled(lock);
  }
  return streambuf_state_manager::_close_write();
}

}  // namespace fetchling::query
