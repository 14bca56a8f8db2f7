#include "fusion/stand_in_menu.hpp"
#include "fusion_host/menus.hpp"

namespace fusion_host {

std::vector<MenuEntry> ReadMenu(fusion::MenuHandle menu) {
  std::vector<MenuEntry> entries;
  const fusion::StandInMenu* source = fusion::StandInMenuOf(menu);
  if (source == nullptr) return entries;
  for (const fusion::StandInMenuItem& item : source->items) {
    MenuEntry entry;
    entry.identifier = item.identifier;
    entry.caption = item.caption;
    entry.state = item.state;
    entry.hasSubmenu = item.submenu != nullptr;
    // Recursion copies the whole subtree, so the entries hold no pointer into the menu and outlive
    // it.
    if (entry.hasSubmenu) entry.submenu = ReadMenu(item.submenu.get());
    entries.push_back(std::move(entry));
  }
  return entries;
}

void MenuDestroyer::operator()(void* menu) const {
  fusion::DestroyStandInMenu(menu);
}

}  // namespace fusion_host
