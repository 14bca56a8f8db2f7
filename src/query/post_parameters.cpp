#include "query/post_parameters.hpp"

#include <cpprest/base_uri.h>
#include <cpprest/uri_builder.h>

#include <iterator>

#include "query/library_text.hpp"

namespace fetchling::query {
namespace {

// Never contacted: the joined query is validated as part of a whole address, then cut off it.
constexpr char16_t kPlaceholder[] = u"http://post.par/";
constexpr std::size_t kPlaceholderLength = std::size(kPlaceholder) - 1;
static_assert(kPlaceholderLength == 16);

}  // namespace

std::optional<std::u16string> JoinPostParameters(const PostParameters& parameters) {
  web::uri_builder builder(ToLibrary(kPlaceholder));
  for (const auto& [key, value] : parameters) {
    builder.append_query(ToLibrary(key + u"=" + value), false);
  }
  try {
    const utility::string_t joined = builder.to_string();
    // The placeholder and the '?' that introduces the query; no pair, no query.
    if (joined.size() <= kPlaceholderLength + 1) return std::u16string();
    return FromLibrary(joined.substr(kPlaceholderLength + 1));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace fetchling::query
