// The editor's popup menus of actions, conditions and expressions: built once from the
// definition document, and copied for the host each time it asks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "definition/ace_kind.hpp"
#include "definition/json_document.hpp"
#include "platform/popup_menu.hpp"

namespace fetchling::editor {

// Command identifiers are the kind's base plus the entry number.
std::int32_t MenuBase(definition::AceKind kind);

// Captions copied for the host are read into a buffer of this many characters.
constexpr std::size_t kMenuCaptionBuffer = 80;

// The three menus of the definition; they live as long as the record that holds them.
class EditorMenus {
 public:
  EditorMenus() = default;
  // From "ActionMenu", "ConditionMenu" and "ExpressionMenu" of the language object.
  explicit EditorMenus(const definition::JsonValue& language);
  ~EditorMenus();
  EditorMenus(EditorMenus&& other) noexcept;
  EditorMenus& operator=(EditorMenus&& other) noexcept;
  EditorMenus(const EditorMenus&) = delete;
  EditorMenus& operator=(const EditorMenus&) = delete;

  platform::MenuHandle Of(definition::AceKind kind) const;

 private:
  void Destroy();

  platform::MenuHandle menus_[3] = {nullptr, nullptr, nullptr};
};

// A menu built from a menu tree of the document.
platform::MenuHandle BuildMenu(const definition::JsonValue& tree, std::int32_t base);
// A new popup menu holding a copy of `source`, item by item; the caller owns it.
platform::MenuHandle CopyMenu(platform::MenuHandle source);

}  // namespace fetchling::editor
