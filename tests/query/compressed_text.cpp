#include "query/compressed_text.hpp"

#include <cpprest/http_msg.h>

#include <cstdint>

namespace fetchling_test {

std::string Compressed(const char* algorithm, const std::string& text) {
  const auto compressor = web::http::compression::builtin::make_compressor(
      utility::conversions::to_string_t(algorithm));
  std::string out;
  std::string piece(64 * 1024, '\0');
  std::size_t offset = 0;
  bool done = false;
  // In pieces, so that a body that compresses a thousandfold needs no output of its own size.
  while (!done) {
    std::size_t used = 0;
    const std::size_t written = compressor->compress(
        reinterpret_cast<const std::uint8_t*>(text.data()) + offset, text.size() - offset,
        reinterpret_cast<std::uint8_t*>(piece.data()), piece.size(),
        web::http::compression::operation_hint::is_last, used, done);
    offset += used;
    out.append(piece, 0, written);
  }
  return out;
}

}  // namespace fetchling_test
