#include "editor/menus.hpp"

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/message_box.hpp"
#include "text/ascii_case.hpp"
#include "text/utf.hpp"

namespace fetchling::editor {
namespace {

using definition::JsonValue;
using platform::MenuHandle;

// A menu owned until it is handed on, so that memory running out half-way loses none.
struct MenuDestroyer {
  void operator()(std::remove_pointer_t<MenuHandle>* menu) const { platform::DestroyMenu(menu); }
};
using OwnedMenu = std::unique_ptr<std::remove_pointer_t<MenuHandle>, MenuDestroyer>;

// An array whose element 0 is a string and element 1 an array.
bool IsSubmenu(const JsonValue& element) {
  return element.type == json_array && element[0].type == json_string &&
         element[1].type == json_array;
}

// Submenus deeper than this are left out: each level costs a stack frame here and in every copy
// made for the host, and no editor shows more.
constexpr int kMaxSubmenuDepth = 32;

// Fills `menu`, at `depth` submenus below the top; `tooDeep` is set when a submenu was left out.
void FillMenu(MenuHandle menu, const JsonValue& tree, std::int32_t base, int depth, bool& tooDeep) {
  for (unsigned i = 0; i < definition::Length(tree); ++i) {
    const JsonValue& element = tree[static_cast<int>(i)];
    if (element.type == json_string) {
      if (text::EqualsIgnoringAsciiCase(definition::TextOf(element), "Separator")) {
        platform::AppendMenuSeparator(menu);
      }
    } else if (IsSubmenu(element)) {
      if (depth == kMaxSubmenuDepth) {
        tooDeep = true;
        continue;
      }
      // Appended before it is filled: Windows refuses to append a submenu that already holds
      // about 30 levels, but not to fill one that hangs in its menu.
      OwnedMenu submenu(platform::CreatePopupMenu());
      if (!platform::AppendSubmenu(menu, submenu.get(),
                                   text::Utf8ToUtf16(definition::TextOf(element[0])))) {
        continue;
      }
      FillMenu(submenu.release(), element, base, depth + 1, tooDeep);  // `menu` owns it now
    } else if (element.type == json_array) {
      // Element 0 is read as a 32-bit integer; the sum wraps as the host's 32-bit one does.
      const std::uint32_t identifier = static_cast<std::uint32_t>(base) +
                                       static_cast<std::uint32_t>(definition::NumberOf(element[0]));
      const bool greyed = definition::Length(element) >= 3 && definition::IsTrue(element[2]);
      platform::AppendMenuCommand(menu, identifier,
                                  text::Utf8ToUtf16(definition::TextOf(element[1])),
                                  greyed ? platform::kMenuGrayed : platform::kMenuEnabled);
    }
  }
}

void CopyItems(MenuHandle source, MenuHandle copy) {
  const int count = platform::MenuItemCount(source);
  for (int i = 0; i < count; ++i) {
    const std::optional<platform::MenuItem> item =
        platform::ReadMenuItem(source, i, kMenuCaptionBuffer);
    if (!item) continue;
    if (item->identifier == 0) {
      platform::AppendMenuSeparator(copy);
    } else if (item->submenu != nullptr) {
      // Appended before it is filled, as the menu copied was built.
      OwnedMenu submenu(platform::CreatePopupMenu());
      if (!platform::AppendSubmenu(copy, submenu.get(), item->caption)) continue;
      CopyItems(item->submenu, submenu.release());  // `copy` owns it now
    } else {
      platform::AppendMenuCommand(copy, item->identifier, item->caption, item->state);
    }
  }
}

constexpr int IndexOf(definition::AceKind kind) {
  return kind == definition::AceKind::Action ? 0 : kind == definition::AceKind::Condition ? 1 : 2;
}

}  // namespace

std::int32_t MenuBase(definition::AceKind kind) {
  constexpr std::int32_t kBases[] = {25000, 26000, 27000};
  return kBases[IndexOf(kind)];
}

EditorMenus::EditorMenus(const JsonValue& language) {
  try {
    menus_[0] = BuildMenu(language["ActionMenu"], MenuBase(definition::AceKind::Action));
    menus_[1] = BuildMenu(language["ConditionMenu"], MenuBase(definition::AceKind::Condition));
    menus_[2] = BuildMenu(language["ExpressionMenu"], MenuBase(definition::AceKind::Expression));
  } catch (...) {
    Destroy();  // no destructor runs for an object whose constructor throws
    throw;
  }
}

EditorMenus::~EditorMenus() {
  Destroy();
}

EditorMenus::EditorMenus(EditorMenus&& other) noexcept {
  *this = std::move(other);
}

EditorMenus& EditorMenus::operator=(EditorMenus&& other) noexcept {
  if (this != &other) {
    Destroy();
    for (int i = 0; i < 3; ++i) menus_[i] = std::exchange(other.menus_[i], nullptr);
  }
  return *this;
}

void EditorMenus::Destroy() {
  for (MenuHandle& menu : menus_) platform::DestroyMenu(std::exchange(menu, nullptr));
}

MenuHandle EditorMenus::Of(definition::AceKind kind) const {
  return menus_[IndexOf(kind)];
}

MenuHandle BuildMenu(const JsonValue& tree, std::int32_t base) {
  OwnedMenu menu(platform::CreatePopupMenu());
  bool tooDeep = false;
  FillMenu(menu.get(), tree, base, 0, tooDeep);
  if (tooDeep) {
    platform::ShowMessageBox(
        "Menu submenus are nested more than 32 deep; the deeper ones are "
        "left out.",
        "Tavrin error");
  }
  return menu.release();
}

MenuHandle CopyMenu(MenuHandle source) {
  // Owned until whole: a copy cut short by a failure is destroyed, not leaked.
  OwnedMenu copy(platform::CreatePopupMenu());
  CopyItems(source, copy.get());
  return copy.release();
}

}  // namespace fetchling::editor
