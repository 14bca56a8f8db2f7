/*
 * Follows a path of kind, entry number and field through the language object, relying on the empty
 * value at any missing step instead of checking each one; the returned views point into the
 * document and must not outlive it.
 */
#include "editor/ace_texts.hpp"

#include "definition/json_document.hpp"

namespace fetchling::editor {
namespace {

const definition::JsonValue& Entry(const definition::JsonValue& language, definition::AceKind kind,
                                   int number) {
  return language[definition::TextsOf(kind).arrayName][number];
}

}  // namespace

std::string_view AceTitle(const definition::JsonValue& language, definition::AceKind kind,
                          int number) {
  return definition::TextOf(Entry(language, kind, number)["Title"]);
}

std::string_view ParamPrompt(const definition::JsonValue& language, definition::AceKind kind,
                             int number, int param) {
  // Element 0 of the pair is the type name, which BuildAceInfo reads.
  return definition::TextOf(Entry(language, kind, number)["Parameters"][param][1]);
}

}  // namespace fetchling::editor
