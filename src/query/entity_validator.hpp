// What tells whether the server's file is still the one a download got: its ETag, else its
// Last-Modified. A resume sends it as If-Range; a download only when changed as If-None-Match or
// If-Modified-Since.
#pragma once

#include <cpprest/http_msg.h>

#include <optional>
#include <string>

namespace fetchling::query {

struct EntityValidator {
  enum class Kind { ETag, LastModified };
  Kind kind = Kind::ETag;
  std::string value;  // as the server sent it (UTF-8)
};

// The response's ETag, else its Last-Modified; nothing when it gives neither.
std::optional<EntityValidator> ResponseValidator(const web::http::http_headers& headers);

// The request header that asks for the file only when it is no longer the one `validator` names.
utility::string_t ConditionHeaderName(const EntityValidator& validator);

}  // namespace fetchling::query
