// The popup menus the plug-in hands to the host, read back as the host reads them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fusion/host_formats.hpp"

namespace fusion_host {

struct MenuEntry {
  std::uint32_t identifier = 0;  // 0 for a separator
  std::u16string caption;
  std::uint32_t state = 0;
  bool hasSubmenu = false;
  std::vector<MenuEntry> submenu;

  bool IsSeparator() const { return identifier == 0 && !hasSubmenu; }
};

// The items of `menu`, submenus included; empty for a null menu.
std::vector<MenuEntry> ReadMenu(fusion::MenuHandle menu);

// A menu the host owns: destroyed, with its submenus, when this goes.
struct MenuDestroyer {
  void operator()(void* menu) const;
};
using OwnedMenu = std::unique_ptr<void, MenuDestroyer>;

}  // namespace fusion_host
