// A body file as the HTTP library's request stream. The file is opened and measured when the
// body is set, and its blocks are read from it as the library sends them (see ReadAtBuffer).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file.hpp"
#include "query/read_at_buffer.hpp"

namespace fetchling::query {

class UploadFileBuffer final : public ReadAtBuffer {
 public:
  // The buffer of the regular file at `path`; nothing when it cannot be opened or cannot tell
  // its size.
  static std::shared_ptr<UploadFileBuffer> Open(const std::string& path);

  UploadFileBuffer(platform::File file, std::uint64_t size);

 protected:
  std::optional<size_t> ReadSource(std::uint64_t offset, std::uint8_t* ptr, size_t count) override;
  void CloseSource() override { file_.Close(); }

 private:
  platform::File file_;
};

}  // namespace fetchling::query
