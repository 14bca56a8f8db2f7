// Popup menus as the stand-in operating system keeps them, away from Windows. A menu handle
// (fusion::MenuHandle) points at a StandInMenu; the plug-in's platform layer makes and reads them,
// and the host stand-in reads and destroys the copies handed to it, as both would use the
// system's menus on Windows. Both sides compile these few inline functions from this one header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fusion/host_formats.hpp"

namespace fusion {

// Item states, as the system's menus know them.
constexpr std::uint32_t kMenuItemEnabled = 0x0;
constexpr std::uint32_t kMenuItemGrayed = 0x3;
// The identifier the system reports for an item that opens a submenu.
constexpr std::uint32_t kSubmenuItemIdentifier = 0xFFFFFFFF;

struct StandInMenu;

struct StandInMenuItem {
  std::uint32_t identifier = 0;  // 0 for a separator
  std::u16string caption;
  std::uint32_t state = kMenuItemEnabled;
  std::unique_ptr<StandInMenu> submenu;  // owned: destroying a menu destroys its submenus
};

struct StandInMenu {
  std::vector<StandInMenuItem> items;
};

inline StandInMenu* StandInMenuOf(MenuHandle menu) {
  return static_cast<StandInMenu*>(menu);
}

inline MenuHandle CreateStandInMenu() {
  return new StandInMenu;
}

inline void DestroyStandInMenu(MenuHandle menu) {
  std::unique_ptr<StandInMenu> owned(StandInMenuOf(menu));
}

// Appends a command, a separator (identifier 0, no caption) or, when `submenu` is given, an item
// that opens it; the menu then owns the submenu. False when `menu` is null.
inline bool AppendStandInMenuItem(MenuHandle menu, std::uint32_t identifier,
                                  std::u16string_view caption, std::uint32_t state,
                                  MenuHandle submenu = nullptr) {
  StandInMenu* target = StandInMenuOf(menu);
  if (target == nullptr) return false;
  StandInMenuItem item;
  item.identifier = submenu != nullptr ? kSubmenuItemIdentifier : identifier;
  item.caption = std::u16string(caption);
  item.state = state;
  target->items.push_back(std::move(item));
  // Taken only once appended: a failed append leaves the submenu with the caller, as Windows does.
  target->items.back().submenu.reset(StandInMenuOf(submenu));
  return true;
}

}  // namespace fusion
