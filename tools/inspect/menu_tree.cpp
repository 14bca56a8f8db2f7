/*
 * Has ReadMenu turn the menu handle into a tree of entries, then prints that tree depth first, a
 * line for each entry.
 */
#include "inspect/menu_tree.hpp"

#include "fusion/stand_in_menu.hpp"
#include "fusion_host/menus.hpp"
#include "text/utf.hpp"

namespace fetchling::tools {
namespace {

void PrintEntries(std::ostream& out, const std::vector<fusion_host::MenuEntry>& entries,
                  const std::string& indent) {
  for (const fusion_host::MenuEntry& entry : entries) {
    const std::string caption = text::Utf16ToUtf8(entry.caption);
    // Tested first, so an entry with a submenu prints as a bracketed caption, without its
    // identifier.
    if (entry.hasSubmenu) {
      out << indent << "[" << caption << "]\n";
      // Each level adds two spaces to the indent it was given.
      PrintEntries(out, entry.submenu, indent + "  ");
    } else if (entry.IsSeparator()) {
      out << indent << "-\n";
    } else {
      out << indent << entry.identifier << " " << caption
          << (entry.state == fusion::kMenuItemGrayed ? " (greyed)" : "") << "\n";
    }
  }
}

}  // namespace

void PrintMenu(std::ostream& out, fusion::MenuHandle menu, const std::string& indent) {
  PrintEntries(out, fusion_host::ReadMenu(menu), indent);
}

}  // namespace fetchling::tools
