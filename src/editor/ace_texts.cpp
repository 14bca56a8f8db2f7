#include "editor/ace_texts.hpp"

#include "frame/json_document.hpp"
#include "frame/language.hpp"

namespace fetchling::editor {
namespace {

const frame::JsonValue& Entry(frame::AceKind kind, int number) {
  return frame::CurrentLanguage()[frame::TextsOf(kind).arrayName][number];
}

}  // namespace

std::string_view AceTitle(frame::AceKind kind, int number) {
  return frame::TextOf(Entry(kind, number)["Title"]);
}

std::string_view ParamPrompt(frame::AceKind kind, int number, int param) {
  return frame::TextOf(Entry(kind, number)["Parameters"][param][1]);
}

}  // namespace fetchling::editor
