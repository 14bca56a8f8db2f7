// A download's file written behind the thread that hands it the body: from the second block on,
// blocks are copied into a ring of bounded size and written by a task of the pool, so that the
// library's reading (and decrypting) of the next block goes on while the system takes the last
// ones. The first block is written at once: a body of one block needs no ring. A block with no
// room in the ring waits for the writer, or is written by the caller when no writer runs; so does
// a flush. Nobody ever waits for a task that has not started, so no thread count can deadlock it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/file.hpp"

namespace fetchling::query {

class FileWriteBehind final : public std::enable_shared_from_this<FileWriteBehind> {
 public:
  explicit FileWriteBehind(platform::File file) : file_(std::move(file)) {}
  FileWriteBehind(const FileWriteBehind&) = delete;
  FileWriteBehind& operator=(const FileWriteBehind&) = delete;

  // Takes the bytes; they may be reused once it returns. 0, or the Windows code of the first
  // failure of a write so far (this one's or an earlier one's), after which nothing is written.
  std::uint32_t Write(const std::uint8_t* bytes, std::size_t count);
  // Writes everything taken so far; 0, or the first failure's code.
  std::uint32_t Flush();
  // Flushes and closes the file; later writes fail. 0, or the first failure of a write or of
  // the close.
  std::uint32_t Close();
  // The bytes in the file so far.
  std::uint64_t Written() const;

 private:
  // Writes the ring out on this thread, the lock left while the system writes; then the next
  // writer may start.
  void DrainLocked(std::unique_lock<std::mutex>& lock);
  // Waits until no writer runs and the ring is empty, or the file failed.
  void FlushLocked(std::unique_lock<std::mutex>& lock);
  void CopyInLocked(const std::uint8_t* bytes, std::size_t count);
  // Flushes, then writes the bytes on this thread, from where they are.
  std::uint32_t WriteThroughLocked(std::unique_lock<std::mutex>& lock, const std::uint8_t* bytes,
                                   std::size_t count);

  mutable std::mutex mutex_;
  std::condition_variable drained_;  // a writer has left the ring
  platform::File file_;              // written outside the lock by the one writer of the moment
  std::vector<std::uint8_t> ring_;   // made at the second block
  std::size_t start_ = 0;            // the ring's oldest byte not yet written
  std::size_t used_ = 0;             // bytes in the ring, being written included
  bool writing_ = false;             // a writer runs
  bool posted_ = false;              // a task to write is on its way
  bool closed_ = false;
  std::uint64_t written_ = 0;
  std::uint64_t taken_ = 0;
  std::uint32_t error_ = 0;
};

}  // namespace fetchling::query
