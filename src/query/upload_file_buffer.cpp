/*
 * Open measures the file once and hands it over with that size; the base class then asks
 * ReadSource for blocks by offset from the same open file.
 */
#include "query/upload_file_buffer.hpp"

#include <limits>
#include <utility>

namespace fetchling::query {

std::shared_ptr<UploadFileBuffer> UploadFileBuffer::Open(const std::string& path) {
  platform::File file = platform::OpenFileToRead(path);
  const std::optional<std::uint64_t> size = file.Size();
  // A size the library's positions cannot hold is as unknown as none.
  if (!size || *size > static_cast<std::uint64_t>(std::numeric_limits<off_type>::max())) {
    return nullptr;
  }
  return std::make_shared<UploadFileBuffer>(std::move(file), *size);
}

// The base gets only the size; the file moves into the member that CloseSource later closes.
UploadFileBuffer::UploadFileBuffer(platform::File file, std::uint64_t size)
    : ReadAtBuffer(size), file_(std::move(file)) {}

std::optional<size_t> UploadFileBuffer::ReadSource(std::uint64_t offset, std::uint8_t* ptr,
                                                   size_t count) {
  return file_.ReadAt(offset, ptr, count);
}

}  // namespace fetchling::query
