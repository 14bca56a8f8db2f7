// The next request's multipart/form-data body: its fields (the POST parameters first, as the
// text fields a server would have read from them, then the form's own fields), a boundary that
// occurs nowhere in the content, and the parts laid out as pieces of the body.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/form_field.hpp"
#include "query/multipart_body.hpp"
#include "query/query_record.hpp"

namespace fetchling::query {

// The POST parameters as text fields, with the name and value a server reads from a form body
// ('+' a space, percent-escapes decoded), followed by `fields`; nothing when a parameter holds a
// '%' that is not an escape, which a form body could not have sent either.
std::optional<std::vector<FormField>> FieldsWithParameters(const PostParameters& parameters,
                                                           const std::vector<FormField>& fields);

// A name in a part's header, as UTF-8 between double quotes: '"', CR and LF become %22, %0D and
// %0A, as browsers send them, so that no name can end the quotes or the header line.
std::string QuotedFormName(std::u16string_view name);

// A new boundary, drawn from the system's random source; nothing when it failed.
std::optional<std::string> DrawBoundary();

struct MultipartLayout {
  std::string boundary;
  std::vector<MultipartBody::Piece> pieces;
};

// The body of `fields`, with the first boundary from `draw` that none of its texts holds; nothing
// when `draw` gives nothing.
std::optional<MultipartLayout> LayOutForm(const std::vector<FormField>& fields,
                                          const std::function<std::optional<std::string>()>& draw);

}  // namespace fetchling::query
