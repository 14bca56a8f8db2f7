// A multipart form's body as the HTTP library's request stream: the parts' headers and texts
// held in memory, and the files' bytes read from the open files as the library sends them, so a
// form with a file of any size takes no memory in proportion to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.hpp"
#include "query/read_at_buffer.hpp"

namespace fetchling::query {

class MultipartBody final : public ReadAtBuffer {
 public:
  // Bytes in memory, or a file's first `fileSize` bytes.
  struct Piece {
    std::string bytes;
    std::shared_ptr<platform::File> file;
    std::uint64_t fileSize = 0;

    std::uint64_t Size() const { return file ? fileSize : bytes.size(); }
  };

  explicit MultipartBody(std::vector<Piece> pieces);

 protected:
  std::optional<size_t> ReadSource(std::uint64_t offset, std::uint8_t* ptr, size_t count) override;
  void CloseSource() override;

 private:
  const std::vector<Piece> pieces_;
  // Where each piece starts in the body.
  std::vector<std::uint64_t> starts_;
};

}  // namespace fetchling::query
