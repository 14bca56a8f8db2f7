/*
 * Reads a Win32 menu by position into MenuEntry values, recursing into submenus, and destroys
 * owned menus.
 */
#include <windows.h>

#include <vector>

#include "fusion/stand_in_menu.hpp"
#include "fusion_host/menus.hpp"

namespace fusion_host {

std::vector<MenuEntry> ReadMenu(fusion::MenuHandle menu) {
  std::vector<MenuEntry> entries;
  const HMENU source = static_cast<HMENU>(menu);
  const int count = source == nullptr ? 0 : GetMenuItemCount(source);
  for (int i = 0; i < count; ++i) {
    // The host's caption buffer.
    std::vector<wchar_t> caption(256, L'\0');
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING | MIIM_FTYPE;
    info.dwTypeData = caption.data();
    // Holds the buffer size going in and the caption length coming out, so it is set anew for each
    // item. Longer captions are cut to 255 characters.
    info.cch = UINT(caption.size());
    if (!GetMenuItemInfoW(source, UINT(i), TRUE, &info)) continue;
    MenuEntry entry;
    entry.hasSubmenu = info.hSubMenu != nullptr;
    // A submenu gets the fixed identifier; a separator keeps 0, which IsSeparator relies on.
    if (entry.hasSubmenu) {
      entry.identifier = fusion::kSubmenuItemIdentifier;
      entry.submenu = ReadMenu(info.hSubMenu);
    } else if ((info.fType & MFT_SEPARATOR) == 0) {
      entry.identifier = info.wID;
    }
    entry.caption.assign(caption.data(), caption.data() + info.cch);
    // Keeps just the greyed bits; checked or default marks are dropped.
    entry.state = info.fState & MFS_GRAYED;
    entries.push_back(std::move(entry));
  }
  return entries;
}

void MenuDestroyer::operator()(void* menu) const {
  // Destroys its submenus with it.
  DestroyMenu(static_cast<HMENU>(menu));
}

}  // namespace fusion_host
