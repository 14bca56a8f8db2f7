// Popup menus: items with an identifier, a caption and a state, separators and submenus, and
// reading the items back. On Windows these are the system's menus; here the stand-in system's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fusion/host_formats.hpp"

namespace fetchling::platform {

using fusion::MenuHandle;

// Item states.
constexpr std::uint32_t kMenuEnabled = 0x0;
constexpr std::uint32_t kMenuGrayed = 0x3;

// A new empty popup menu; its owner destroys it with DestroyMenu.
MenuHandle CreatePopupMenu();
// Destroys a menu and every submenu it holds. Null is ignored.
void DestroyMenu(MenuHandle menu);

bool AppendMenuCommand(MenuHandle menu, std::uint32_t identifier, std::u16string_view caption,
                       std::uint32_t state);
bool AppendMenuSeparator(MenuHandle menu);
// Appends an item that opens `submenu`; on success `menu` owns it.
bool AppendSubmenu(MenuHandle menu, MenuHandle submenu, std::u16string_view caption);

struct MenuItem {
  std::uint32_t identifier = 0;  // 0 for a separator
  std::u16string caption;
  std::uint32_t state = kMenuEnabled;  // a separator is greyed
  MenuHandle submenu = nullptr;        // still owned by the menu read
};

int MenuItemCount(MenuHandle menu);
// Item `position` with its caption read into a buffer of `captionBufferSize` characters, so
// that at most captionBufferSize - 1 of them come back; nothing when there is no such item.
std::optional<MenuItem> ReadMenuItem(MenuHandle menu, int position, std::size_t captionBufferSize);

}  // namespace fetchling::platform
