// The headers a game adds to its next request, and what it may not add: a name must be an HTTP
// token and a value must hold no control character but tab (no header of the game's can smuggle
// in another), the headers that describe the body or the address stay the object's own, and
// Connection stays the HTTP library's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fetchling::query {

// In the order added; a name added twice is sent once, its values joined with ", ".
using RequestHeaders = std::vector<std::pair<std::u16string, std::u16string>>;

// Tab aside, the ASCII control characters: CR and LF would end a header line, the others are not
// allowed in a value and servers and proxies read them each their own way.
bool IsControlCharacter(char16_t c);

// Why the header cannot be added, as the game reads it; nothing when it can.
std::optional<std::u16string> RefuseHeader(std::u16string_view name, std::u16string_view value);

// The object's default headers (one value per name, names compared without case), kept for every
// later query.
class DefaultHeaders {
 public:
  // Replaces the default of that name, or adds one.
  void Set(std::u16string name, std::u16string value);
  // Nothing to remove is nothing to do.
  void Remove(std::u16string_view name);
  void Clear() { headers_.clear(); }
  // A query's own headers after the defaults whose names it does not give itself: a header of
  // the query overrides a default of the same name.
  RequestHeaders Under(RequestHeaders own) const;

 private:
  RequestHeaders headers_;
};

}  // namespace fetchling::query
