// What the editor is told about the object: its name, author, notice, comment, web
// address, help file and dependencies, all from the definition document the caller passes with
// its current language object.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "definition/json_document.hpp"
#include "fusion/host_formats.hpp"

namespace fetchling::editor {

// The object's build number; it fills the comment's placeholder.
constexpr int kBuildNumber = 8;

// `format` with its one integer conversion (%d, %i, %u, %x, %X or %o, with flags, width and
// precision) given `number`, and "%%" made one percent sign. Nothing when the format asks for
// anything else, for a second conversion, or gives 260 characters or more.
std::optional<std::u16string> FormatComment(std::u16string_view format, int number);

// Fills the five buffers of GetObjInfos (each of fusion::kObjectInfoTextSize characters).
void WriteObjectInfos(const definition::JsonValue& document, const definition::JsonValue& language,
                      const fusion::HostEditor* hostEditor, char16_t* name, char16_t* author,
                      char16_t* copyright, char16_t* comment, char16_t* address);

// "About"/"Help" of the current language, in a buffer kept for the process and rewritten by
// each call.
const char16_t* HelpFileName(const definition::JsonValue& language);

// The dependency list, made on the first call and kept for the process: the library's own
// document file name first when the document came from a file, then "Dependencies", then null.
const char16_t* const* Dependencies(const definition::JsonValue& document, bool fromFile);

}  // namespace fetchling::editor
