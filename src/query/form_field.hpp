// One field of a multipart form as the game added it: a text, or a file opened and measured when
// it was added, whose bytes are read only as the request sends them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/file.hpp"

namespace fetchling::query {

struct FormFile {
  std::shared_ptr<platform::File> file;
  std::uint64_t size = 0;
  std::u16string fileName;  // the name the server is told
  std::u16string contentType;
};

struct FormField {
  std::u16string name;
  std::u16string text;           // a text field's value
  std::optional<FormFile> file;  // set for a file field
};

}  // namespace fetchling::query
