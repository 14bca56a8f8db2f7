#include "fusion/stand_in_menu.hpp"
#include "platform/popup_menu.hpp"

namespace fetchling::platform {

MenuHandle CreatePopupMenu() {
  return fusion::CreateStandInMenu();
}

void DestroyMenu(MenuHandle menu) {
  fusion::DestroyStandInMenu(menu);
}

bool AppendMenuCommand(MenuHandle menu, std::uint32_t identifier, std::u16string_view caption,
                       std::uint32_t state) {
  return fusion::AppendStandInMenuItem(menu, identifier, caption, state);
}

bool AppendMenuSeparator(MenuHandle menu) {
  // Windows reads a separator back as greyed.
  return fusion::AppendStandInMenuItem(menu, 0, u"", kMenuGrayed);
}

bool AppendSubmenu(MenuHandle menu, MenuHandle submenu, std::u16string_view caption) {
  // Without this check a null submenu would be appended as an ordinary item.
  return submenu != nullptr &&
         fusion::AppendStandInMenuItem(menu, 0, caption, kMenuEnabled, submenu);
}

int MenuItemCount(MenuHandle menu) {
  const fusion::StandInMenu* source = fusion::StandInMenuOf(menu);
  // -1 sets a handle that yields no menu apart from an empty menu, as GetMenuItemCount does.
  return source == nullptr ? -1 : static_cast<int>(source->items.size());
}

std::optional<MenuItem> ReadMenuItem(MenuHandle menu, int position, std::size_t captionBufferSize) {
  const fusion::StandInMenu* source = fusion::StandInMenuOf(menu);
  if (source == nullptr || position < 0 || std::size_t(position) >= source->items.size()) {
    return std::nullopt;
  }
  const fusion::StandInMenuItem& item = source->items[std::size_t(position)];
  MenuItem read;
  read.identifier = item.identifier;
  // One place is the terminator's, so a size of 5 returns up to 4 characters; the test for 0 keeps
  // the subtraction from wrapping round to a huge count.
  const std::size_t room = captionBufferSize == 0 ? 0 : captionBufferSize - 1;
  read.caption = item.caption.substr(0, room);
  read.state = item.state;
  read.submenu = item.submenu.get();
  return read;
}

}  // namespace fetchling::platform
