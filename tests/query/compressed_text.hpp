// Bodies as a server that compresses sends them, made with the HTTP library's own compressors.
#pragma once

#include <string>

namespace fetchling_test {

// `text` compressed whole with "gzip" or "deflate".
std::string Compressed(const char* algorithm, const std::string& text);

}  // namespace fetchling_test
