// TPopupMenu's handle: the visible items as the system keeps them, kept as the items change, and WM_COMMAND and WM_INITMENUPOPUP at its command window.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
#include <vector>

#include "system/classlib/MenuHandle.h"
#include "system/classlib/Menus.h"
#include "system/drivers/headless/HeadlessInput.h"
#include "system/win16/User.h"
#include "system/win16/UserMenus.h"
#include "tests/support/HeadlessTest.h"

namespace win16 {
// The tests change a six-item pop-up menu and compare it with the handle kept by the win16 layer,
// read back through menu_entries, menu_serial and GetMenuState. An item's command number ties the
// two sides together: the handle lists the entry under it, and a WM_COMMAND carrying it to the
// menu's command window runs the item's OnClick, which the fixture notes in clicked. This operator
// prints an entry when a comparison fails, and stands in win16 so that gtest finds it by
// argument-dependent lookup.
inline std::ostream& operator<<(std::ostream& os, const MenuEntry& e) {
    return os << "{" << e.id << ", 0x" << std::hex << e.state << std::dec << ", \"" << e.text << "\"}";
}
}  // namespace win16

namespace {

using win16::MenuEntry;

class MenuHandle : public HeadlessTest {
protected:
    void SetUp() override {
        menu = new TPopupMenu(nullptr);
        menu->SetAutoPopup(false);
        // A caption of "-" makes a separator, so items 2 and 4 are separators, 3 is About and 5 is
        // Exit; the tests use these indexes throughout.
        for (const char* caption : {"&show info...", "&properties...", "-", "&About...", "-", "E&xit"}) add(caption);
    }
    void TearDown() override { delete menu; }

    TMenuItem* add(const char* caption) {
        auto* item = new TMenuItem(menu);
        item->SetCaption(caption);
        item->SetOnClick(TNotifyEvent::from(this, [](void* self, TObject* sender) {
            static_cast<MenuHandle*>(self)->clicked.push_back(static_cast<TMenuItem*>(sender));
        }));
        menu->Items()->Add(item);
        return item;
    }
    TMenuItem* item(int i) { return menu->Items()->Items(i); }
    UINT command(int i) { return item(i)->Command(); }
    // Asks for the handle anew at each call, so the list reflects the items as they are now.
    std::vector<MenuEntry> entries() { return win16::menu_entries(menu->Handle()); }

    TPopupMenu* menu = nullptr;
    std::vector<TMenuItem*> clicked;
};

TEST_F(MenuHandle, HoldsTheItemsInOrderEachByItsCommand) {
    item(1)->SetEnabled(false);
    item(3)->SetDefault(true);
    item(5)->SetChecked(true);
    // The separators keep a command number of their own but have an empty text in the handle, not
    // the "-" of their caption.
    EXPECT_EQ(entries(), (std::vector<MenuEntry>{{command(0), MF_STRING, "&show info..."},
                                                 {command(1), MF_GRAYED, "&properties..."},
                                                 {command(2), MF_SEPARATOR, ""},
                                                 {command(3), MF_DEFAULT, "&About..."},
                                                 {command(4), MF_SEPARATOR, ""},
                                                 {command(5), MF_CHECKED, "E&xit"}}));
    std::vector<UINT> all;
    for (int i = 0; i < 6; ++i) {
        EXPECT_NE(command(i), 0u);
        EXPECT_EQ(std::count(all.begin(), all.end(), command(i)), 0) << "two items share command " << command(i);
        all.push_back(command(i));
    }
}

// Every way the items change reaches the handle; a writer that sets what is there changes nothing.
TEST_F(MenuHandle, FollowsTheItemsAndOnlyTheirChanges) {
    // The handle is fetched before the serial is read, so that building it does not count as a
    // change.
    HMENU h = menu->Handle();
    std::uint32_t serial = win16::menu_serial(h);
    item(0)->SetCaption("&show info...");
    item(1)->SetEnabled(true);
    item(2)->SetVisible(true);
    EXPECT_EQ(win16::menu_serial(h), serial) << "an unchanged item changed the handle";

    // Kept by value before the deletion: About's item is freed by it, and Exit moves to another
    // index.
    UINT about = command(3), exit = command(5);
    item(0)->SetCaption("&Show info...");
    item(2)->SetVisible(false);
    menu->Items()->Delete(3);
    TMenuItem* last = add("&Last");
    // Hiding item 2 takes it out of the handle but not out of Items, while Delete(3) closes the
    // gap. So command(3) now names the second separator, which had been item 4.
    std::vector<MenuEntry> want{{command(0), MF_STRING, "&Show info..."},
                                {command(1), MF_STRING, "&properties..."},
                                {command(3), MF_SEPARATOR, ""},
                                {exit, MF_STRING, "E&xit"},
                                {last->Command(), MF_STRING, "&Last"}};
    EXPECT_EQ(entries(), want);
    EXPECT_NE(win16::menu_serial(h), serial);
    EXPECT_EQ(GetMenuState(h, about, MF_BYCOMMAND), MENU_NONE) << "a freed item is still in the handle";
}

TEST_F(MenuHandle, CommandsAtItsWindowChooseAsThePopupDoes) {
    HWND commands = menu->CommandWindow();
    item(1)->SetEnabled(false);
    // SendMessage returns only after the window has handled the command, so clicked can be checked
    // without pumping.
    SendMessage(commands, WM_COMMAND, WPARAM(command(3)), 0);
    SendMessage(commands, WM_COMMAND, WPARAM(command(1)), 0);  // disabled
    SendMessage(commands, WM_COMMAND, WPARAM(0xFFFE), 0);      // nobody's
    EXPECT_EQ(clicked, std::vector<TMenuItem*>{item(3)});

    int popups = 0;
    menu->SetOnPopup(TNotifyEvent::from(&popups, [](void* n, TObject*) { ++*static_cast<int*>(n); }));
    // Posted, not sent, so that it can be seen waiting first and is handled only by the pump.
    PostMessage(commands, WM_INITMENUPOPUP, WPARAM(Word(menu->Handle())), 0);
    EXPECT_TRUE(win16::message_waiting(commands, WM_INITMENUPOPUP));
    machine.pump();
    EXPECT_EQ(popups, 1);
    EXPECT_FALSE(win16::message_waiting(commands, WM_INITMENUPOPUP));
}

// The pop-up's choice goes out as WM_COMMAND at the command window, the way a desktop's menu chooses.
WNDPROC g_previous = nullptr;
std::vector<WPARAM> g_commands;
// Notes the commands and passes every message on to the earlier procedure, so the menu still acts
// on its choice. A window procedure has no parameter for the fixture, hence the globals.
LRESULT recording(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND) g_commands.push_back(wp);
    return CallWindowProc(g_previous, w, msg, wp, lp);
}

TEST_F(MenuHandle, ThePopupsChoiceIsACommandAtItsWindow) {
    g_commands.clear();
    g_previous = SetWindowProc(menu->CommandWindow(), recording);
    // 'A' is the mnemonic of "&About...", item 3.
    std::deque<std::function<void()>> steps{[] { headless::key_press('A'); }};
    machine.clock().set_idle([&] {
        if (steps.empty()) return false;
        auto step = steps.front();
        steps.pop_front();
        step();
        return true;
    });
    menu->Popup(100, 100);
    // The hook refers to the local steps, so it comes off before they go out of scope.
    machine.clock().set_idle(nullptr);
    EXPECT_EQ(g_commands, std::vector<WPARAM>{command(3)});
    EXPECT_EQ(clicked, std::vector<TMenuItem*>{item(3)});
}

// A command number goes back when its item goes; with all of them taken an item gets none, and no
// command chooses it.
TEST_F(MenuHandle, CommandsRunOutWithoutAnEndlessSearch) {
    std::vector<UINT> taken;
    for (UINT c; (c = classlib::take_command()) != 0;) taken.push_back(c);
    // The menu's root item and its six hold the rest.
    EXPECT_EQ(taken.size() + 7, 0xFFFFu) << "numbers were left unused";
    auto* late = new TMenuItem(menu);
    EXPECT_EQ(late->Command(), 0u);
    delete late;
    SendMessage(menu->CommandWindow(), WM_COMMAND, 0, 0);
    EXPECT_TRUE(clicked.empty()) << "command 0 chose an item";
    // With every other number in use, the one given back is the only one that the next call can
    // find.
    classlib::give_back_command(taken[100]);
    EXPECT_EQ(classlib::take_command(), taken[100]) << "the freed number was not taken again";
}

TEST_F(MenuHandle, AFreedMenuTakesItsHandleAlong) {
    HMENU h = menu->Handle();
    int before = win16::menu_count();
    delete menu;
    // TearDown deletes menu too; on a null pointer that does nothing.
    menu = nullptr;
    EXPECT_FALSE(IsMenu(h));
    EXPECT_EQ(win16::menu_count(), before - 1);
}

}  // namespace
