// USER's pop-up menus: items by command and by position, their states, the default item, what is refused, and the serial that changes only with the items.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "system/win16/User.h"
#include "system/win16/UserMenus.h"
#include "tests/support/HeadlessTest.h"

namespace win16 {
// Placed in win16 so that argument lookup finds it when a failed comparison of entries is printed.
// The stream keeps its number base, so it is set back to decimal after the state.
inline std::ostream& operator<<(std::ostream& os, const MenuEntry& e) {
    return os << "{" << e.id << ", 0x" << std::hex << e.state << std::dec << ", \"" << e.text << "\"}";
}
}  // namespace win16

namespace {

using win16::menu_entries;
using win16::menu_serial;
using win16::MenuEntry;

// Each test starts from the same menu: commands 10 to 13 at positions 0 to 3, with the separator
// at position 2. The tests count on both numberings.
class UserMenus : public HeadlessTest {
protected:
    // A failed ASSERT here keeps the test body from running, so no test works on a half-built
    // menu.
    void SetUp() override {
        menu = CreatePopupMenu();
        ASSERT_NE(menu, HMENU{});
        ASSERT_TRUE(AppendMenu(menu, MF_STRING, 10, "&show info..."));
        ASSERT_TRUE(AppendMenu(menu, MF_STRING, 11, "&properties..."));
        ASSERT_TRUE(AppendMenu(menu, MF_SEPARATOR, 12, nullptr));
        ASSERT_TRUE(AppendMenu(menu, MF_STRING, 13, "E&xit"));
    }
    void TearDown() override { DestroyMenu(menu); }
    HMENU menu{};
};

TEST_F(UserMenus, ItemsAreNamedByCommandOrByPosition) {
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_EQ(GetMenuItemID(menu, 1), 11u);
    // Positions count from 0, so with four items 4 is the first one past the end.
    EXPECT_EQ(GetMenuItemID(menu, 4), MENU_NONE);
    EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(menu, 99, MF_BYCOMMAND), MENU_NONE);

    // By command, the new item goes in front of the one named: 14 lands just before 13.
    ASSERT_TRUE(InsertMenu(menu, 13, MF_BYCOMMAND | MF_STRING, 14, "&About..."));
    // MENU_NONE as a position means the end of the menu.
    ASSERT_TRUE(InsertMenu(menu, MENU_NONE, MF_BYPOSITION | MF_STRING, 15, "last"));
    ASSERT_TRUE(ModifyMenu(menu, 0, MF_BYPOSITION | MF_STRING | MF_CHECKED, 16, "first"));
    ASSERT_TRUE(DeleteMenu(menu, 11, MF_BYCOMMAND));
    // From 10, 11, 12, 13 the inserts make 10, 11, 12, 14, 13, 15; then 16 replaces 10 and 11
    // goes. An entry's state holds no trace of MF_BYPOSITION, and a separator added with a null
    // text has an empty one.
    EXPECT_EQ(menu_entries(menu), (std::vector<MenuEntry>{{16, MF_CHECKED, "first"},
                                                          {12, MF_SEPARATOR, ""},
                                                          {14, 0, "&About..."},
                                                          {13, 0, "E&xit"},
                                                          {15, 0, "last"}}));
    EXPECT_FALSE(DeleteMenu(menu, 11, MF_BYCOMMAND)) << "deleted twice";
}

TEST_F(UserMenus, StatesAnswerWithWhatTheyWere) {
    // Each call returns the state before it. Command 11 and position 1 are the same item, so the
    // second call reports the graying done by the first.
    EXPECT_EQ(EnableMenuItem(menu, 11, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, 1, MF_BYPOSITION | MF_ENABLED), MF_GRAYED);
    // -1 stands for no such item, which keeps it apart from MF_ENABLED, which is zero.
    EXPECT_EQ(EnableMenuItem(menu, 99, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(CheckMenuItem(menu, 13, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(menu, 13, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 13, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
}

TEST_F(UserMenus, TheDefaultItemFollowsItsItem) {
    // The second argument picks the numbering: FALSE for the command, TRUE for the position.
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), MENU_NONE);
    ASSERT_TRUE(SetMenuDefaultItem(menu, 11, FALSE));
    EXPECT_EQ(GetMenuState(menu, 11, MF_BYCOMMAND), MF_DEFAULT);
    ASSERT_TRUE(InsertMenu(menu, 0, MF_BYPOSITION | MF_STRING, 20, "before"));
    // Item 11 stood at position 1, and the insert at 0 pushes it to 2.
    EXPECT_EQ(GetMenuDefaultItem(menu, TRUE, 0), 2u) << "an item inserted before it moves it down";
    ASSERT_TRUE(DeleteMenu(menu, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), 11u);
    // With the inserted item deleted again, position 2 is the separator once more.
    EXPECT_FALSE(SetMenuDefaultItem(menu, 2, TRUE)) << "a separator became the default";
    ASSERT_TRUE(DeleteMenu(menu, 11, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), MENU_NONE) << "the default outlived its item";
}

TEST_F(UserMenus, WhatThisUserDoesNotKeepIsRefused) {
    HMENU sub = CreatePopupMenu();
    // A refused call must leave the menu as it was, which the count of 4 below confirms.
    EXPECT_FALSE(AppendMenu(menu, MF_POPUP, UINT(Word(sub)), "sub"));
    EXPECT_FALSE(AppendMenu(menu, MF_OWNERDRAW, 30, nullptr));
    EXPECT_FALSE(ModifyMenu(menu, 0, MF_BYPOSITION | MF_BITMAP, 30, nullptr));
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    // The append was refused, so the menu never took sub over and the test destroys it itself. The
    // handle is then used on purpose, to see what each call answers for a dead menu.
    DestroyMenu(sub);
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_FALSE(AppendMenu(sub, MF_STRING, 1, "gone"));
    EXPECT_EQ(GetMenuItemCount(sub), -1);
    EXPECT_EQ(menu_serial(sub), 0u);
}

TEST_F(UserMenus, GetMenuStringCopiesWhatFitsAndEndsIt) {
    char buffer[8];
    std::memset(buffer, 0xCC, sizeof buffer);
    // A size of 6 leaves room for five characters and the terminator at index 5. The count
    // returned leaves the terminator out, and index 6 still holds the fill.
    EXPECT_EQ(GetMenuString(menu, 11, buffer, 6, MF_BYCOMMAND), 5);
    EXPECT_STREQ(buffer, "&prop");
    EXPECT_EQ(static_cast<unsigned char>(buffer[6]), 0xCCu) << "written past the size given";
    // With no buffer the answer is the whole length: 14 for the ampersand, ten letters and three
    // dots.
    EXPECT_EQ(GetMenuString(menu, 11, nullptr, 0, MF_BYCOMMAND), 14);
    EXPECT_EQ(GetMenuString(menu, 99, buffer, 8, MF_BYCOMMAND), 0);
}

// A reader that keeps the serial reads again only when the items changed.
TEST_F(UserMenus, TheSerialChangesOnlyWithTheItems) {
    std::uint32_t before = menu_serial(menu);
    // Each of these four calls sets what the item or menu already has: the same command and text,
    // enabled, unchecked, no default.
    ModifyMenu(menu, 0, MF_BYPOSITION | MF_STRING, 10, "&show info...");
    EnableMenuItem(menu, 10, MF_BYCOMMAND | MF_ENABLED);
    CheckMenuItem(menu, 10, MF_BYCOMMAND | MF_UNCHECKED);
    SetMenuDefaultItem(menu, MENU_NONE, FALSE);
    EXPECT_EQ(menu_serial(menu), before) << "an unchanged item changed the serial";
    // One letter's case is enough to count as a change.
    ModifyMenu(menu, 0, MF_BYPOSITION | MF_STRING, 10, "&Show info...");
    std::uint32_t after = menu_serial(menu);
    EXPECT_NE(after, before);
    // Compared with the serial taken after the text change, so the graying has to change it by
    // itself.
    EnableMenuItem(menu, 10, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_NE(menu_serial(menu), after);
    HMENU other = CreatePopupMenu();
    EXPECT_NE(menu_serial(other), menu_serial(menu)) << "two menus share a serial";
    DestroyMenu(other);
}

}  // namespace
