/*
 * Puts the layer's popup menus on top of the system's, converting captions between UTF-16 and wide
 * text. Handles pass through unchanged, so a MenuHandle here is the system's HMENU. ReadMenuItem
 * does the real work, reshaping what Windows reports into the fields of MenuItem.
 */
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/popup_menu.hpp"
#include "platform/wide_text_win32.hpp"

namespace fetchling::platform {
namespace {

HMENU Menu(MenuHandle menu) {
  return static_cast<HMENU>(menu);
}

// What an item that opens a submenu reports as its identifier, as the stand-in's menus do.
constexpr std::uint32_t kSubmenuItemIdentifier = 0xFFFFFFFF;

}  // namespace

MenuHandle CreatePopupMenu() {
  // The leading :: picks the system's function; without it this one would call itself.
  return ::CreatePopupMenu();
}

void DestroyMenu(MenuHandle menu) {
  if (menu != nullptr) ::DestroyMenu(Menu(menu));
}

bool AppendMenuCommand(MenuHandle menu, std::uint32_t identifier, std::u16string_view caption,
                       std::uint32_t state) {
  // The state values are passed as menu flags: 0x3 is MF_GRAYED and MF_DISABLED together.
  return AppendMenuW(Menu(menu), MF_STRING | state, identifier, Wide(caption).c_str()) != 0;
}

bool AppendMenuSeparator(MenuHandle menu) {
  return AppendMenuW(Menu(menu), MF_SEPARATOR, 0, nullptr) != 0;
}

bool AppendSubmenu(MenuHandle menu, MenuHandle submenu, std::u16string_view caption) {
  // With MF_POPUP the identifier argument carries the submenu's handle.
  return submenu != nullptr &&
         AppendMenuW(Menu(menu), MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                     Wide(caption).c_str()) != 0;
}

int MenuItemCount(MenuHandle menu) {
  return GetMenuItemCount(Menu(menu));
}

std::optional<MenuItem> ReadMenuItem(MenuHandle menu, int position, std::size_t captionBufferSize) {
  if (position < 0) return std::nullopt;
  // One character more than Windows is told of, so the buffer has an element even for a size of 0.
  std::vector<wchar_t> caption(captionBufferSize + 1, L'\0');
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING | MIIM_FTYPE;
  info.dwTypeData = caption.data();
  info.cch = UINT(captionBufferSize);
  // TRUE makes the number a position rather than a command identifier.
  if (!GetMenuItemInfoW(Menu(menu), UINT(position), TRUE, &info)) return std::nullopt;
  MenuItem read;
  // A separator matches neither branch and keeps the identifier 0.
  if (info.hSubMenu != nullptr) {
    read.identifier = kSubmenuItemIdentifier;
  } else if ((info.fType & MFT_SEPARATOR) == 0) {
    read.identifier = info.wID;
  }
  const std::size_t room = captionBufferSize == 0 ? 0 : captionBufferSize - 1;
  // The call leaves the caption's length in cch; the smaller of it and the room is taken, so no
  // read passes the buffer.
  read.caption.assign(caption.data(), caption.data() + std::min<std::size_t>(info.cch, room));
  // Other state bits are dropped: a checked, greyed item, 0xB, reads as 0x3.
  read.state = info.fState & MFS_GRAYED;
  read.submenu = info.hSubMenu;
  return read;
}

}  // namespace fetchling::platform
