#include "query/file_write_behind.hpp"

#include <pplx/pplxtasks.h>

#include <algorithm>
#include <cstring>

#include "platform/system_error.hpp"

namespace fetchling::query {
namespace {

// The ring, and what it holds before a writer is sent for: each writer sent wakes a thread of the
// pool, so one writes a mebibyte at a time rather than a block.
constexpr std::size_t kRingBytes = 2 * 1024 * 1024;
constexpr std::size_t kWriterStart = kRingBytes / 2;
// Each call to the system writes 64 KiB at most: larger writes have the system cache the file in
// larger pages, which were the slowest to come by on the virtual machines measured (the time went
// to the pages' first use; a 1 GiB download to a file took 1.1 s instead of 0.6 s at the median).
constexpr std::size_t kWritePiece = 64 * 1024;

// Adds what reached the file to `written`.
std::uint32_t WriteInPieces(platform::File& file, const std::uint8_t* bytes, std::size_t count,
                            std::uint64_t& written) {
  for (std::size_t done = 0; done < count; done += kWritePiece) {
    const std::size_t piece = std::min(kWritePiece, count - done);
    const std::uint32_t failure = file.Write(bytes + done, piece);
    if (failure != platform::kErrorSuccess) return failure;
    written += piece;
  }
  return platform::kErrorSuccess;
}

}  // namespace

std::uint32_t FileWriteBehind::Write(const std::uint8_t* bytes, std::size_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (error_ != platform::kErrorSuccess) return error_;
  if (closed_) return platform::kErrorAccessDenied;
  if (count == 0) return platform::kErrorSuccess;
  const bool first = taken_ == 0;
  taken_ += count;
  if (first || count > kRingBytes) return WriteThroughLocked(lock, bytes, count);
  if (ring_.empty()) ring_.resize(kRingBytes);
  if (used_ + count > ring_.size()) FlushLocked(lock);
  if (error_ != platform::kErrorSuccess) return error_;
  CopyInLocked(bytes, count);
  if (!writing_ && !posted_ && used_ >= kWriterStart) {
    posted_ = true;
    pplx::create_task([self = shared_from_this()] {
      std::unique_lock<std::mutex> lock(self->mutex_);
      self->posted_ = false;
      // A flush or a full ring may have written it all on its own thread already.
      if (!self->writing_) self->DrainLocked(lock);
    });
  }
  return platform::kErrorSuccess;
}

std::uint32_t FileWriteBehind::Flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  FlushLocked(lock);
  return error_;
}

std::uint32_t FileWriteBehind::Close() {
  std::unique_lock<std::mutex> lock(mutex_);
  FlushLocked(lock);
  if (!closed_) {
    closed_ = true;
    const std::uint32_t failure = file_.Close();
    if (error_ == platform::kErrorSuccess) error_ = failure;
  }
  return error_;
}

std::uint64_t FileWriteBehind::Written() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return written_;
}

void FileWriteBehind::DrainLocked(std::unique_lock<std::mutex>& lock) {
  writing_ = true;
  while (used_ > 0 && error_ == platform::kErrorSuccess) {
    // The bytes up to the ring's end; the writer of blocks fills only the free part meanwhile.
    const std::size_t span = std::min(used_, ring_.size() - start_);
    const std::uint8_t* from = ring_.data() + start_;
    lock.unlock();
    std::uint64_t written = 0;
    const std::uint32_t failure = WriteInPieces(file_, from, span, written);
    lock.lock();
    written_ += written;
    if (failure != platform::kErrorSuccess) {
      error_ = failure;
      break;
    }
    start_ = (start_ + span) % ring_.size();
    used_ -= span;
  }
  // Nothing behind a failed write can go to the file.
  if (error_ != platform::kErrorSuccess) used_ = 0;
  writing_ = false;
  drained_.notify_all();
}

void FileWriteBehind::FlushLocked(std::unique_lock<std::mutex>& lock) {
  drained_.wait(lock, [this] { return !writing_; });
  if (used_ > 0) DrainLocked(lock);
}

void FileWriteBehind::CopyInLocked(const std::uint8_t* bytes, std::size_t count) {
  const std::size_t end = (start_ + used_) % ring_.size();
  const std::size_t beforeWrap = std::min(count, ring_.size() - end);
  std::memcpy(ring_.data() + end, bytes, beforeWrap);
  std::memcpy(ring_.data(), bytes + beforeWrap, count - beforeWrap);
  used_ += count;
}

std::uint32_t FileWriteBehind::WriteThroughLocked(std::unique_lock<std::mutex>& lock,
                                                  const std::uint8_t* bytes, std::size_t count) {
  FlushLocked(lock);
  if (error_ != platform::kErrorSuccess) return error_;
  error_ = WriteInPieces(file_, bytes, count, written_);
  return error_;
}

}  // namespace fetchling::query
