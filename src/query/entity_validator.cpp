/*
 * Turns a response's headers into one stored validator and later names the request header to send
 * it back in; the kind kept with the value links the two steps.
 */
#include "query/entity_validator.hpp"

namespace fetchling::query {

std::optional<EntityValidator> ResponseValidator(const web::http::http_headers& headers) {
  const struct {
    const utility::string_t& name;
    EntityValidator::Kind kind;
  } kinds[] = {{web::http::header_names::etag, EntityValidator::Kind::ETag},
               {web::http::header_names::last_modified, EntityValidator::Kind::LastModified}};
  for (const auto& kind : kinds) {
    const auto found = headers.find(kind.name);
    // An empty header counts as absent, so an empty ETag beside a filled Last-Modified yields the
    // latter.
    if (found != headers.end() && !found->second.empty()) {
      return EntityValidator{kind.kind, utility::conversions::to_utf8string(found->second)};
    }
  }
  return std::nullopt;
}

utility::string_t ConditionHeaderName(const EntityValidator& validator) {
  // Anything but ETag falls to the date header, so a new Kind needs its own case here.
  return validator.kind == EntityValidator::Kind::ETag ? web::http::header_names::if_none_match
                                                       : web::http::header_names::if_modified_since;
}

}  // namespace fetchling::query
