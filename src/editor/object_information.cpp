#include "editor/object_information.hpp"

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "definition/definition_source.hpp"
#include "definition/json_document.hpp"
#include "editor/host_text.hpp"
#include "platform/message_box.hpp"
#include "platform/module.hpp"
#include "text/ascii_case.hpp"
#include "text/utf.hpp"

namespace fetchling::editor {
namespace {

using definition::JsonValue;

constexpr std::size_t kTextSize = fusion::kObjectInfoTextSize;

// One conversion of `format` from its '%' at `start`; advances `start` past it. Nothing when it
// is not an integer conversion.
std::optional<std::u16string> FormatInteger(std::u16string_view format, std::size_t& start,
                                            int number) {
  std::string conversion = "%";
  std::size_t i = start + 1;
  while (i < format.size() &&
         std::u16string_view(u"-+ #0").find(format[i]) != std::u16string_view::npos) {
    conversion += char(format[i++]);
  }
  for (int part = 0; part < 2; ++part) {
    if (part == 1) {
      if (i >= format.size() || format[i] != u'.') break;
      conversion += char(format[i++]);
    }
    // Widths and precisions beyond the buffer only make the result too long.
    for (int digits = 0; i < format.size() && text::IsAsciiDigit(format[i]); ++digits) {
      if (digits == 3) return std::nullopt;
      conversion += char(format[i++]);
    }
  }
  if (i >= format.size() ||
      std::u16string_view(u"diuxXo").find(format[i]) == std::u16string_view::npos) {
    return std::nullopt;
  }
  conversion += char(format[i]);
  start = i + 1;
  std::array<char, kTextSize + 1> buffer{};
  const int length = std::snprintf(buffer.data(), buffer.size(), conversion.c_str(), number);
  if (length < 0 || std::size_t(length) >= buffer.size()) return std::nullopt;
  return text::Utf8ToUtf16(std::string_view(buffer.data(), std::size_t(length)));
}

std::string_view AboutText(const JsonValue& language, const char* member) {
  return definition::TextOf(language["About"][member]);
}

// The third member of the document's root: its first language object in the document's layout.
const JsonValue& ThirdRootMember(const JsonValue& root) {
  if (root.type != json_object || root.u.object.length < 3) return json_value_none;
  return *root.u.object.values[2].value;
}

}  // namespace

// With 8, "Build %d, 100%%" gives "Build 8, 100%". A lone '%' at the end reaches FormatInteger,
// which finds no conversion letter and refuses it.
std::optional<std::u16string> FormatComment(std::u16string_view format, int number) {
  std::u16string out;
  bool converted = false;
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] != u'%') {
      out += format[i++];
    } else if (i + 1 < format.size() && format[i + 1] == u'%') {
      out += u'%';
      i += 2;
    } else {
      if (converted) return std::nullopt;
      std::optional<std::u16string> piece = FormatInteger(format, i, number);
      if (!piece) return std::nullopt;
      out += *piece;
      converted = true;
    }
    if (out.size() >= kTextSize) return std::nullopt;
  }
  return out;
}

void WriteObjectInfos(const JsonValue& document, const JsonValue& language,
                      const fusion::HostEditor* hostEditor, char16_t* name, char16_t* author,
                      char16_t* copyright, char16_t* comment, char16_t* address) {
  WriteHostText(AboutText(language, "Author"), author, kTextSize);
  WriteHostText(AboutText(language, "Copyright"), copyright, kTextSize);
  WriteHostText(AboutText(language, "URL"), address, kTextSize);
  // The name follows the current language only when the host's `infoWord` is set; otherwise it
  // comes from the root's third member, whatever language is current.
  const bool fromLanguage = hostEditor != nullptr && hostEditor->infoWord != 0;
  WriteHostText(AboutText(fromLanguage ? language : ThirdRootMember(document), "Name"), name,
                kTextSize);

  const std::u16string format = text::Utf8ToUtf16(AboutText(language, "Comment"));
  std::optional<std::u16string> formatted = FormatComment(format, kBuildNumber);
  if (!formatted) {
    platform::ShowMessageBox("Error in JSON comment macro. Ensure your '%'s are escaped (%%).",
                             "Tavrin error");
  }
  // A refused format is still written, as it stands with its percent signs, so the comment is not
  // lost.
  WriteHostText(formatted ? *formatted : format, comment, kTextSize);
}

const char16_t* HelpFileName(const JsonValue& language) {
  static std::array<char16_t, kTextSize> buffer{};
  WriteHostText(AboutText(language, "Help"), buffer.data(), kTextSize);
  return buffer.data();
}

const char16_t* const* Dependencies(const JsonValue& document, bool fromFile) {
  struct List {
    std::vector<std::u16string> names;
    std::vector<const char16_t*> slots;
  };
  // The initialiser runs once; later calls get the same list whatever arguments they pass.
  static const std::unique_ptr<List> list = [&] {
    auto made = std::make_unique<List>();
    if (fromFile) {
      made->names.push_back(text::Utf8ToUtf16(definition::ModuleBaseName() + ".json"));
    }
    const JsonValue& dependencies = document["Dependencies"];
    for (unsigned i = 0; i < definition::Length(dependencies); ++i) {
      made->names.push_back(
          text::Utf8ToUtf16(definition::TextOf(dependencies[static_cast<int>(i)])));
    }
    // Pointers are taken only when `names` is complete: a growing vector moves its strings, and a
    // short string keeps its characters inside itself.
    for (const std::u16string& name : made->names) made->slots.push_back(name.c_str());
    made->slots.push_back(nullptr);
    return made;
  }();
  return list->slots.data();
}

}  // namespace fetchling::editor
