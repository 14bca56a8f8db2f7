// The platform layer's popup menus: items with identifier, caption and state, separators,
// submenus, and reading the items back.
#include "platform/popup_menu.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fetchling::platform {
namespace {

// Builds a two-level menu with one item of each kind and reads it back by position. The append
// order must match the rows of the expected table, because both are walked with the same index.
TEST(PopupMenus, ItemsReadBackInOrder) {
  MenuHandle menu = CreatePopupMenu();
  MenuHandle submenu = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuCommand(submenu, 7, u"Inner", kMenuEnabled));
  ASSERT_TRUE(AppendMenuCommand(menu, 25007, u"Run query", kMenuEnabled));
  ASSERT_TRUE(AppendMenuSeparator(menu));
  ASSERT_TRUE(AppendMenuCommand(menu, 25003, u"Greyed", kMenuGrayed));
  ASSERT_TRUE(AppendSubmenu(menu, submenu, u"Sub"));
  // The separator and the submenu count as one item each, while "Inner" belongs to the submenu's
  // own count.
  ASSERT_EQ(MenuItemCount(menu), 4);

  // A submenu item has no identifier of its own and reads back as 0xFFFFFFFF, so it is recognised
  // by its handle.
  const struct {
    std::uint32_t identifier;
    std::u16string caption;
    std::uint32_t state;
    bool submenu;
  } expected[] = {{25007, u"Run query", kMenuEnabled, false},
                  {0, u"", kMenuGrayed, false},  // as Windows reads a separator back
                  {25003, u"Greyed", kMenuGrayed, false},
                  {0xFFFFFFFF, u"Sub", kMenuEnabled, true}};
  for (int i = 0; i < 4; ++i) {
    const std::optional<MenuItem> item = ReadMenuItem(menu, i, 80);
    ASSERT_TRUE(item) << i;
    EXPECT_EQ(item->identifier, expected[i].identifier) << i;
    EXPECT_EQ(item->caption, expected[i].caption) << i;
    EXPECT_EQ(item->state, expected[i].state) << i;
    EXPECT_EQ(item->submenu != nullptr, expected[i].submenu) << i;
  }
  EXPECT_EQ(ReadMenuItem(menu, 3, 80)->submenu, submenu);
  EXPECT_EQ(ReadMenuItem(submenu, 0, 80)->caption, u"Inner");
  DestroyMenu(menu);  // destroys the submenu with it
}

TEST(PopupMenus, CaptionsAreCutToTheBufferAndMissingItemsGiveNothing) {
  MenuHandle menu = CreatePopupMenu();
  AppendMenuCommand(menu, 1, std::u16string(100, u'x'), kMenuEnabled);
  // The size counts the terminator: 80 leaves room for 79 of the 100 characters. A size of 0 still
  // finds the item but leaves its caption empty.
  EXPECT_EQ(ReadMenuItem(menu, 0, 80)->caption, std::u16string(79, u'x'));
  EXPECT_EQ(ReadMenuItem(menu, 0, 0)->caption, u"");
  // With one item only position 0 exists, so both 1 and -1 give an empty optional.
  EXPECT_FALSE(ReadMenuItem(menu, 1, 80));
  EXPECT_FALSE(ReadMenuItem(menu, -1, 80));
  DestroyMenu(menu);
}

TEST(PopupMenus, NullMenus) {
  EXPECT_EQ(MenuItemCount(nullptr), -1);
  EXPECT_FALSE(AppendMenuCommand(nullptr, 1, u"x", kMenuEnabled));
  EXPECT_FALSE(AppendMenuSeparator(nullptr));
  MenuHandle menu = CreatePopupMenu();
  EXPECT_FALSE(AppendSubmenu(menu, nullptr, u"x"));
  // The refused append leaves a real menu at 0 items, distinct from the -1 for no menu.
  EXPECT_EQ(MenuItemCount(menu), 0);
  DestroyMenu(menu);
  DestroyMenu(nullptr);
}

}  // namespace
}  // namespace fetchling::platform
