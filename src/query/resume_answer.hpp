// What a server's answer means for a resumable download: whether its body continues the partial
// file, replaces it, or is not needed because the part is the whole file already.
#pragma once

#include <cpprest/http_headers.h>

#include <cstdint>
#include <optional>
#include <string>

#include "query/download_file_buffer.hpp"

namespace fetchling::query {

struct ResumeAnswer {
  PartPlacement placement = PartPlacement::Refuse;
  // The bytes of the file before the body: the part's, when the body continues it.
  std::uint64_t offset = 0;
  // The report when the answer is refused; the part stays as it was unless it is dropped.
  std::optional<std::u16string> problem;
  bool dropPart = false;
  // Refused for its status: the game reads the response when it is told.
  bool byStatus = false;
};

// `partBytes`: what the part held when the request asked for the rest (none asked when 0).
ResumeAnswer ReadResumeAnswer(std::uint16_t status, std::u16string_view reason,
                              const web::http::http_headers& headers, std::uint64_t partBytes);

}  // namespace fetchling::query
