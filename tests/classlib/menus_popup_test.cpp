// TPopupMenu: where the menu opens, choosing with either button, keys and mnemonics, closing
// without a choice, OnClick after the loop, and timers going on while it is open.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
#include <vector>

#include "system/classlib/Menus.h"
#include "system/classlib/Timer.h"
#include "system/machine/Surface.h"
#include "system/drivers/headless/HeadlessInput.h"
#include "system/win16/Gdi.h"
#include "tests/support/HeadlessTest.h"
#include "tests/support/MousePrinters.h"

namespace {

namespace hl = headless;

// TPopupMenu::Popup runs its own loop and returns only when the menu has closed, so a test queues
// the user's actions with then before it calls popup. SetUp puts a hook on the clock that runs one
// queued step each time the loop is idle. Steps look at the open menu and press keys or buttons,
// and the last of them has to close it. The click handler notes the item and whether the menu and
// the call were already over, and the checks follow once popup has returned.
class Menus : public HeadlessTest {
public:
    void SetUp() override {
        menu = new TPopupMenu(nullptr);
        menu->SetAutoPopup(false);
        for (const char* caption : {"&show info...", "&properties...", "-", "&About...", "-", "E&xit"}) add(caption);
        machine.clock().set_idle([this] {
            // With nothing queued the hook reports that it did nothing.
            if (steps.empty()) return false;
            auto step = steps.front();
            // Taken off the queue before it runs, so if the step itself leads to another wait, the
            // next step is taken and not the same one again.
            steps.pop_front();
            step();
            return true;
        });
    }
    void TearDown() override { delete menu; }

    TMenuItem* add(const char* caption) {
        auto* item = new TMenuItem(menu);
        item->SetCaption(caption);
        item->SetOnClick(TNotifyEvent::from(this, &Menus::clicked));
        menu->Items()->Add(item);
        return item;
    }
    static void clicked(void* self, TObject* sender) {
        auto* t = static_cast<Menus*>(self);
        t->chosen.push_back(static_cast<TMenuItem*>(sender));
        // Depends on open_rect having stored the window during the showing. In a test that never
        // calls it, menu_window is empty and this half of the check tells nothing.
        t->menu_gone_at_click = TPopupMenu::OpenMenuWindow() == HWND{} && !IsWindow(t->menu_window);
        // Copies the flag that popup sets after Popup comes back; false means OnClick ran while
        // the call was still going on.
        t->returned_at_click = t->returned;
    }
    TMenuItem* item(int index) { return menu->Items()->Items(index); }
    void popup(int x, int y) {
        returned = false;
        menu->Popup(x, y);
        returned = true;
    }
    // The next thing the user does once the menu waits for input.
    void then(std::function<void()> step) { steps.push_back(std::move(step)); }
    // Also stores the window in menu_window, and some steps call it for that alone. With no menu
    // open it gives an empty rectangle.
    RECT open_rect() {
        menu_window = TPopupMenu::OpenMenuWindow();
        RECT r{};
        if (menu_window != HWND{}) GetWindowRect(menu_window, &r);
        return r;
    }
    // The result is in screen coordinates, as the mouse functions take them, and needs an open
    // menu.
    POINT centre(TMenuItem* i) {
        TRect r = TPopupMenu::OpenItemRect(i);
        return {Integer((r.left + r.right) / 2), Integer((r.top + r.bottom) / 2)};
    }

    TPopupMenu* menu = nullptr;
    std::deque<std::function<void()>> steps;
    std::vector<TMenuItem*> chosen;
    HWND menu_window{};
    bool returned = false;
    bool menu_gone_at_click = false;
    // Starts as true, the opposite of what the button test expects, so a handler that never ran
    // cannot pass for one that ran in time.
    bool returned_at_click = true;
};

TEST_F(Menus, OpensAtThePointAboveTheOtherWindows) {
    RECT r{};
    DWORD ex = 0;
    bool visible = false;
    then([&] {
        r = open_rect();
        ex = DWORD(GetWindowLong(menu_window, GWL_EXSTYLE));
        visible = IsWindowVisible(menu_window);
        hl::key_press(VK_ESCAPE);
    });
    popup(200, 150);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 150);
    EXPECT_GT(r.right - r.left, 0);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(chosen.empty());
    // menu_window still holds the handle from the step, so this shows that the window itself was
    // destroyed.
    EXPECT_FALSE(IsWindow(menu_window));
    EXPECT_EQ(GetCapture(), HWND{});
}

struct EdgeCase {
    int x, y;
    bool flipped_x, flipped_y;  // the menu lies left of / above the point
    friend void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.x << "," << c.y; }
};

class MenuEdges : public Menus, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(MenuEdges, StaysOnTheScreenOnTheOtherSideOfThePoint) {
    const EdgeCase& c = GetParam();
    RECT r{};
    then([&] {
        r = open_rect();
        hl::key_press(VK_ESCAPE);
    });
    popup(c.x, c.y);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, 1024);
    EXPECT_LE(r.bottom, 768);
    // On a flipped side the far edge touches the point. For 1020, 100 the menu's right edge is
    // 1020 and its top is 100, as opening to the right would pass the screen's width of 1024.
    EXPECT_EQ(c.flipped_x ? r.right : r.left, c.x);
    EXPECT_EQ(c.flipped_y ? r.bottom : r.top, c.y);
}

INSTANTIATE_TEST_SUITE_P(Points, MenuEdges,
                         ::testing::Values(EdgeCase{5, 5, false, false}, EdgeCase{1020, 100, true, false},
                                           EdgeCase{100, 760, false, true}, EdgeCase{1023, 767, true, true}));

class MenuButtons : public Menus, public ::testing::WithParamInterface<machine::MouseButton> {};

TEST_P(MenuButtons, ReleaseOverAnItemChoosesItAfterTheMenuHasGone) {
    then([&] {
        // Called only to store menu_window for the click handler.
        open_rect();
        POINT p = centre(item(3));
        hl::mouse_move(p.x, p.y);
        hl::mouse_press(p.x, p.y, GetParam());
        hl::mouse_release(p.x, p.y, GetParam());
    });
    popup(300, 200);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], item(3));
    EXPECT_TRUE(menu_gone_at_click);
    EXPECT_FALSE(returned_at_click);
}

INSTANTIATE_TEST_SUITE_P(Both, MenuButtons,
                         ::testing::Values(machine::MouseButton::left, machine::MouseButton::right));

TEST_F(Menus, ReleaseOverASeparatorOrADisabledItemChoosesNothing) {
    item(1)->SetEnabled(false);
    then([&] {
        open_rect();
        // Both presses go to the same showing. Neither may choose or close, so the Escape of the
        // next step ends it.
        for (int i : {2, 1}) {
            POINT p = centre(item(i));
            hl::mouse_press(p.x, p.y);
            hl::mouse_release(p.x, p.y);
        }
    });
    then([] { hl::key_press(VK_ESCAPE); });
    popup(300, 200);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(Menus, PressOutsideClosesWithoutChoosingAndGoesToNobody) {
    support::RecordingWindows windows;
    // This window covers the point 20, 20, where the press lands, while the menu opens well away
    // at 300, 200.
    HWND below = windows.top(0, 0, 100, 100);
    then([] { hl::mouse_press(20, 20); });
    popup(300, 200);
    hl::mouse_release(20, 20);
    // Delivers whatever is still queued, so a press passed on to the window below would be
    // recorded before the check.
    machine.pump();
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(windows.of(WM_LBUTTONDOWN, below).empty());
}

// One row of the key table: the keys go to a fresh menu in order, and the indexes count separators
// as well.
struct KeyCase {
    const char* name;
    std::vector<int> keys;
    int disabled;  // index of an item disabled first, -1 for none
    int chosen;    // index of the item chosen, -1 for none
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class MenuKeys : public Menus, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeys, MoveChooseAndClose) {
    const KeyCase& c = GetParam();
    if (c.disabled >= 0) item(c.disabled)->SetEnabled(false);
    then([&] {
        // All keys are pressed in one step, even those after the menu should have closed. In
        // "escape" the final Return must therefore choose nothing.
        for (int vk : c.keys) hl::key_press(vk);
    });
    // A key list that leaves the menu open is closed here, without a choice.
    then([] { hl::key_press(VK_ESCAPE); });
    popup(300, 200);
    if (c.chosen < 0) {
        EXPECT_TRUE(chosen.empty()) << c.name;
    } else {
        ASSERT_EQ(chosen.size(), 1u) << c.name;
        EXPECT_EQ(chosen[0], item(c.chosen)) << c.name << ": got " << chosen[0]->Caption().str();
    }
}

// The highlight stops only at enabled items that are not separators: 0, 1, 3 and 5. In "round"
// four Downs reach 5 and the fifth wraps to 0; with item 1 disabled the second Down goes from 0 to
// 3. In "enter with none" the first Return closes the menu, so the Down and Return after it have
// no effect.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuKeys,
    ::testing::Values(KeyCase{"down enter", {VK_DOWN, VK_RETURN}, -1, 0},
                      KeyCase{"down down enter", {VK_DOWN, VK_DOWN, VK_RETURN}, -1, 1},
                      KeyCase{"over a separator", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, -1, 3},
                      KeyCase{"up from none", {VK_UP, VK_RETURN}, -1, 5},
                      KeyCase{"round", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, -1, 0},
                      KeyCase{"over a disabled item", {VK_DOWN, VK_DOWN, VK_RETURN}, 1, 3},
                      KeyCase{"enter with none", {VK_RETURN, VK_DOWN, VK_RETURN}, -1, -1},
                      KeyCase{"escape", {VK_DOWN, VK_ESCAPE, VK_RETURN}, -1, -1},
                      KeyCase{"mnemonic x", {'X'}, -1, 5}, KeyCase{"mnemonic a", {'A'}, -1, 3},
                      KeyCase{"mnemonic of a disabled item", {'P'}, 1, -1},
                      KeyCase{"letter of no item", {'Q'}, -1, -1}));

TEST_F(Menus, SharedMnemonicMovesTheHighlightInstead) {
    item(3)->SetCaption("&show more...");
    then([] {
        // Items 0 and 3 now share S. The first press highlights item 0, the second moves on to
        // item 3, and only Return chooses; had a letter chosen at once, item 0 would have been
        // reported.
        hl::key_press('S');
        hl::key_press('S');
        hl::key_press(VK_RETURN);
    });
    popup(300, 200);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], item(3));
}

TEST_F(Menus, HighlightAndSeparatorsInTheWindows95Colours) {
    auto sys = [](int index) { return win16::to_pixel(GetSysColor(index)); };
    machine::Pixel hot = 0, plain = 0, etch_dark = 0, etch_light = 0;
    then([&] {
        open_rect();
        POINT p = centre(item(0));
        hl::mouse_move(p.x, p.y);
    });
    // A step of its own, so the loop gets a turn after the mouse move before the pixels are read.
    then([&] {
        RECT w = open_rect();
        machine::Surface* s = win16::surface_of(menu_window);
        TRect r0 = TPopupMenu::OpenItemRect(item(0)), r1 = TPopupMenu::OpenItemRect(item(1));
        TRect line = TPopupMenu::OpenItemRect(item(2));
        // Item rectangles are in screen coordinates and the surface starts at the window's corner,
        // so the window's origin is subtracted. One pixel in from the item's corner is background,
        // clear of the text.
        hot = s->at(r0.left + 1 - w.left, r0.top + 1 - w.top);
        plain = s->at(r1.left + 1 - w.left, r1.top + 1 - w.top);
        // The groove is two rows high, dark above light. For a separator from 40 to 48 in a window
        // whose top is 0, the dark row is 48 + 40 halved, less 1, which is 43, and the light one
        // is 44.
        int mid = (line.top + line.bottom) / 2 - 1 - w.top;
        etch_dark = s->at(line.left + 4 - w.left, mid);
        etch_light = s->at(line.left + 4 - w.left, mid + 1);
        hl::key_press(VK_ESCAPE);
    });
    popup(300, 200);
    EXPECT_EQ(hot, sys(COLOR_HIGHLIGHT));
    EXPECT_EQ(plain, sys(COLOR_MENU));
    EXPECT_EQ(etch_dark, sys(COLOR_BTNSHADOW));
    EXPECT_EQ(etch_light, sys(COLOR_BTNHIGHLIGHT));
}

TEST_F(Menus, TimersGoOnWhileTheMenuIsOpen) {
    TTimer timer(nullptr);
    int ticks = 0;
    struct Count {
        static void tick(void* n, TObject*) { ++*static_cast<int*>(n); }
    };
    timer.SetInterval(100);
    timer.SetOnTimer(TNotifyEvent::from(&ticks, &Count::tick));
    // In 550 milliseconds a 100 millisecond timer fires at 100 to 500, five times; the sixth would
    // be due at 600.
    then([&] { machine.clock().allow(550); });
    then([] { hl::key_press(VK_ESCAPE); });
    popup(300, 200);
    EXPECT_EQ(ticks, 5);
}

TEST_F(Menus, ASecondPopupWhileOneIsOpenDoesNothing) {
    TPopupMenu other(nullptr);
    // Given an item, so that the second menu is not simply empty when it is asked to open.
    other.Items()->Add(new TMenuItem(&other));
    HWND during{};
    then([&] {
        HWND first = TPopupMenu::OpenMenuWindow();
        other.Popup(10, 10);
        // Keeps the handle only if the open window is still the first one; otherwise during stays
        // empty and the check fails.
        during = TPopupMenu::OpenMenuWindow() == first ? first : HWND{};
        hl::key_press(VK_ESCAPE);
    });
    popup(300, 200);
    EXPECT_NE(during, HWND{});
}

TEST_F(Menus, TheHandlerMayOpenTheMenuAgain) {
    struct Again {
        Menus* t;
        int opened = 0;
        static void click(void* self, TObject*) {
            auto* a = static_cast<Again*>(self);
            // Counts and tests in one go, so only the first click opens the menu again.
            if (a->opened++ == 0) {
                // Queued before Popup, which does not return until the key has chosen something.
                a->t->then([] { hl::key_press('X'); });
                a->t->menu->Popup(50, 50);
            }
        }
    } again{this};
    // Replaces the fixture's handler for item 0, so chosen receives only the Exit picked in the
    // second showing.
    item(0)->SetOnClick(TNotifyEvent::from(&again, &Again::click));
    then([] { hl::key_press('S'); });
    popup(300, 200);
    EXPECT_EQ(again.opened, 1);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], item(5));
}

// IndexOf finds an item among its parent's children (-1 for one that is not there); Delete takes
// the item at an index out and frees it, and the items after it move up.
TEST(MenuItems, IndexOfAndDeleteKeepTheOrderOfTheRest) {
    TMenuItem root(nullptr);
    TMenuItem* items[3];
    for (auto*& item : items) {
        item = new TMenuItem(nullptr);
        root.Add(item);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(root.IndexOf(items[i]), i);
    TMenuItem stranger(nullptr);
    EXPECT_EQ(root.IndexOf(&stranger), -1);
    EXPECT_EQ(root.IndexOf(nullptr), -1);
    // Static because a local class cannot use the automatic variables of the function around it.
    static int freed = 0;
    struct TCounted : TMenuItem {
        TCounted() : TMenuItem(nullptr) {}
        ~TCounted() override { ++freed; }
    };
    auto* counted = new TCounted;
    // Inserting at 1 pushes items[1] to index 2, and Delete(1) below takes out the inserted item
    // and brings it back to 1.
    root.Insert(1, counted);
    EXPECT_EQ(root.IndexOf(items[1]), 2);
    root.Delete(1);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(root.Count(), 3);
    EXPECT_EQ(root.IndexOf(items[1]), 1);
    // Removes items[0], so items[1] moves to 0 and items[2] to 1.
    root.Delete(0);
    EXPECT_EQ(root.Count(), 2);
    EXPECT_EQ(root.Items(0), items[1]);
    EXPECT_EQ(root.IndexOf(items[2]), 1);
}

}  // namespace
