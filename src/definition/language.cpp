/*
 * Picks the language object from which the document's texts are read. CurrentLanguage returns the
 * remembered pointer if there is one, otherwise reads the ini file and takes the first listed
 * language the document holds; the remaining outcomes go to DefaultLanguageIndex. Only a match
 * from the ini file is remembered, so a default is worked out again at each call. The remembered
 * pointer leads into the document, so ForgetChosenLanguage has to be called before that document
 * is freed.
 */
#include "definition/language.hpp"

#include <atomic>
#include <string>
#include <vector>

#include "definition/definition_source.hpp"
#include "platform/files.hpp"
#include "platform/message_box.hpp"
#include "platform/module.hpp"
#include "platform/system_error.hpp"
#include "text/ascii_case.hpp"

namespace fetchling::definition {
namespace {

// Not owned: it points into the parsed document. Being atomic, it shows a reader on another thread
// either null or a complete pointer.
std::atomic<const JsonValue*> chosenLanguage{nullptr};

// "Tavrin.ini" beside the library, or beside its parent folder when the library lies in a
// folder named "Unicode".
std::string IniPath() {
  std::string path = platform::ModulePath();
  const std::size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos) return {};
  constexpr std::string_view kUnicode = "Unicode";
  // The size test comes first because the subtraction below would otherwise wrap around for a
  // short path.
  if (separator >= kUnicode.size() + 1 &&
      text::EqualsIgnoringAsciiCase(
          std::string_view(path).substr(separator - kUnicode.size(), kUnicode.size()), kUnicode)) {
    // Keeps the separator before the folder name: "C:/Ext/Unicode/Lib.dll" becomes "C:/Ext/".
    path.resize(separator - kUnicode.size());
  } else {
    path.resize(separator + 1);
  }
  return path + "Tavrin.ini";
}

// The items of the "Languages=" line: split at ';', one leading space dropped from each.
std::vector<std::string> LanguageList(const std::string& ini, std::size_t start) {
  std::vector<std::string> items;
  if (start < ini.size() && ini[start] == ' ') ++start;
  std::string item;
  // The loop has no end condition of its own: past the end of the text `c` reads as a carriage
  // return, which stores the last item and leaves.
  for (std::size_t i = start;; ++i) {
    // The list ends with its line; a file without line breaks ends it too.
    const char c = i < ini.size() ? ini[i] : '\r';
    if (c == ';' || c == '\r' || c == '\n') {
      // "FR; EN" gives "FR" and "EN". An empty line still gives one item, the empty text.
      items.push_back(!item.empty() && item[0] == ' ' ? item.substr(1) : item);
      item.clear();
      if (c != ';') break;
    } else {
      item += c;
    }
  }
  return items;
}

const JsonValue* MatchLanguage(const JsonValue& root, const std::vector<std::string>& items) {
  if (root.type != json_object) return nullptr;
  // The items form the outer loop, so the order in the ini file decides: "FR;EN" picks FR even
  // when the document lists EN first.
  for (const std::string& item : items) {
    for (const json_object_entry& member : root.u.object) {
      // Root members that are not objects cannot be languages and are passed over, even if their
      // name matches.
      if (member.value->type == json_object &&
          text::EqualsIgnoringAsciiCase(std::string_view(member.name, member.name_length), item)) {
        return member.value;
      }
    }
  }
  return nullptr;
}

}  // namespace

const JsonValue& CurrentLanguage(const JsonValue* document) {
  // Returned before `document` is looked at, so a remembered choice is given even when the caller
  // passes null or another document.
  if (const JsonValue* chosen = chosenLanguage.load()) return *chosen;
  const std::string iniPath = IniPath();
  if (document == nullptr || iniPath.empty()) return DefaultLanguageIndex(document);

  const platform::FileAttributesResult found = platform::GetFileAttributes(iniPath);
  if (!found.attributes) {
    // A missing ini file is an ordinary case and stays silent; another error shows a box. Both end
    // in the default language.
    if (found.error != platform::kErrorFileNotFound) {
      platform::ShowMessageBox("Error opening Tavrin.ini.", "Tavrin SDK - Error");
    }
    return DefaultLanguageIndex(document);
  }
  const std::optional<std::string> ini = platform::ReadWholeFile(iniPath);
  if (!ini) return DefaultLanguageIndex(document);

  // The search is case-sensitive and covers the whole file. The spelling with a space is tried
  // only when the one without it occurs nowhere.
  std::size_t equals = ini->find("Languages=");
  if (equals != std::string::npos) {
    equals += std::string_view("Languages=").size();
  } else if ((equals = ini->find("Languages =")) != std::string::npos) {
    equals += std::string_view("Languages =").size();
  } else {
    platform::ShowMessageBox("Languages not found in .ini file.", "Tavrin Debug CurrentLanguage()");
    return DefaultLanguageIndex(document);
  }
  const JsonValue* match = MatchLanguage(*document, LanguageList(*ini, equals));
  if (match == nullptr) return DefaultLanguageIndex(document);
  chosenLanguage.store(match);
  return *match;
}

const JsonValue& DefaultLanguageIndex(const JsonValue* document) {
  if (document == nullptr) {
    const std::string caption = (ModuleBaseName() + "- Tavrin error").substr(0, 127);
    platform::ShowMessageBox(
        "Premature function call!\n  Called DefaultLanguageIndex() before ::SDK was a valid "
        "pointer.",
        caption);
    // json-parser's shared empty value, so the returned reference stays valid and lookups on it
    // give empty values again.
    return json_value_none;
  }
  const JsonValue& root = *document;
  if (root.type != json_object || root.u.object.length == 0) return json_value_none;
  for (const json_object_entry& member : root.u.object) {
    // No member needs checking on the way: a missing "About" gives the empty value, whose "Name"
    // is not a string.
    if (member.value->type == json_object && (*member.value)["About"]["Name"].type == json_string) {
      return *member.value;
    }
  }
  // The length was found to be above 0, so the index is valid. This member may be something other
  // than an object, and lookups on it then give empty values.
  return *root.u.object.values[root.u.object.length - 1].value;
}

void ForgetChosenLanguage() {
  chosenLanguage.store(nullptr);
}

}  // namespace fetchling::definition
