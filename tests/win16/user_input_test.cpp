// Mouse and keyboard routing: hit testing, disabled windows, capture, double clicks, focus and activation.
#include "system/drivers/headless/HeadlessInput.h"
#include "system/win16/User.h"
#include "system/win16/UserDriver.h"
#include "tests/support/HeadlessTest.h"

namespace {

using machine::MouseButton;

// Feeds input to three nested windows and reads from the log in windows what reached them. Input
// is given first, then pumped, then looked up; tests that make more windows clear the log again
// where set-up messages would get in the way.
class UserInput : public HeadlessTest {
protected:
    // Has to come first: the members below create their windows through it, each child inside the
    // window before.
    support::RecordingWindows windows;
    HWND top = windows.top(100, 100, 200, 200);
    HWND panel = windows.child(top, 10, 10, 100, 100);
    // On the screen top starts at (100, 100), panel at (110, 110) and button at (130, 130); the
    // tests' points and client coordinates follow from these.
    HWND button = windows.child(panel, 20, 20, 30, 30);

    void SetUp() override {
        // Takes what creating the windows queued, so that a test starts with an empty log.
        machine.pump();
        windows.log.clear();
    }
};

TEST_F(UserInput, AClickGoesToTheDeepestChildInItsClientCoordinates) {
    headless::click(100 + 10 + 20 + 5, 100 + 10 + 20 + 7);
    machine.pump();
    auto downs = windows.of(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, button);
    EXPECT_EQ(downs[0].lparam, MAKELONG(5, 7));
    EXPECT_EQ(downs[0].wparam, MK_LBUTTON);
    auto ups = windows.of(WM_LBUTTONUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].wparam, 0) << "the button is up in its own release";
}

TEST_F(UserInput, ADisabledChildPassesItsClicksToTheWindowItLiesOn) {
    EnableWindow(button, FALSE);
    headless::click(135, 137);
    machine.pump();
    auto downs = windows.of(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, panel);
    // Measured from panel's corner now: 135 - 110 = 25 and 137 - 110 = 27.
    EXPECT_EQ(downs[0].lparam, MAKELONG(25, 27));
}

TEST_F(UserInput, ADisabledTopLevelWindowTakesNoInputAndHidesWhatIsBelow) {
    HWND below = windows.top(0, 0, 400, 400);
    // Puts the larger window under top, which it would otherwise cover. The flags keep place and
    // size, so the zeros are ignored.
    SetWindowPos(below, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    machine.pump();
    windows.log.clear();
    EnableWindow(top, FALSE);
    // Both windows hold (150, 150), but the disabled one above swallows the click. (350, 350) is
    // outside top, which ends at 300, so below gets that one.
    headless::click(150, 150);
    headless::click(350, 350);
    machine.pump();
    auto downs = windows.of(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, below);
    EXPECT_EQ(downs[0].lparam, MAKELONG(350, 350));
}

TEST_F(UserInput, TheCaptureHolderGetsEverythingAndSetCaptureNamesThePreviousHolder) {
    EXPECT_EQ(SetCapture(button), HWND{});
    EXPECT_EQ(SetCapture(panel), button);
    EXPECT_EQ(windows.of(WM_CAPTURECHANGED, button).size(), 1u);
    EXPECT_EQ(GetCapture(), panel);
    headless::click(5, 5);
    machine.pump();
    auto downs = windows.of(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, panel);
    // 5 - 110 = -105, cut to 16 bits because a coordinate takes one half of lParam.
    EXPECT_EQ(downs[0].lparam, MAKELONG(Word(-105), Word(-105))) << "outside: negative client coordinates";
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), HWND{});
}

TEST_F(UserInput, TheCaptureAPressSetsDecidesWhereTheReleaseGoes) {
    windows.on(button, [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN) SetCapture(h);
        if (m == WM_LBUTTONUP) ReleaseCapture();
        return std::nullopt;
    });
    // Both events are given before the pump. (5, 5) lies in none of the three windows, so the
    // release can reach button just through the capture its handler takes on the press.
    headless::mouse_press(135, 135);
    headless::mouse_release(5, 5);
    machine.pump();
    auto ups = windows.of(WM_LBUTTONUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].hwnd, button);
}

TEST_F(UserInput, DoubleClicksNeedTheClassStyleTheTimeAndTheSpot) {
    HWND dbl = windows.top(400, 400, 100, 100, WS_POPUP | WS_VISIBLE, HWND{}, 0, "RecordingDbl");
    // gap, dx, dy and second say how the second click differs from the first, and want is what its
    // press must become. 500 ms and 2 pixels still pair; 501 ms or 3 pixels in either direction do
    // not. The last row repeats the easiest case on a window whose class lacks the double-click
    // style.
    struct Case {
        bool dbl_class;
        machine::Millis gap;
        int dx, dy;
        MouseButton second;
        UINT want;
    } cases[] = {
        {true, 0, 0, 0, MouseButton::left, WM_LBUTTONDBLCLK},
        {true, 500, 2, 2, MouseButton::left, WM_LBUTTONDBLCLK},
        {true, 501, 0, 0, MouseButton::left, WM_LBUTTONDOWN},
        {true, 100, 3, 0, MouseButton::left, WM_LBUTTONDOWN},
        {true, 100, 0, 3, MouseButton::left, WM_LBUTTONDOWN},
        {true, 100, 0, 0, MouseButton::right, WM_RBUTTONDOWN},
        {false, 0, 0, 0, MouseButton::left, WM_LBUTTONDOWN},
    };
    int i = 0;
    for (const Case& c : cases) {
        HWND target = c.dbl_class ? dbl : top;
        // (250, 250) lies in top but outside panel, which ends at 210, so top itself is the
        // target.
        int x = c.dbl_class ? 450 : 250, y = c.dbl_class ? 450 : 250;
        machine.clock().advance(1000);  // no double click across cases
        machine.pump();
        headless::click(x, y);
        machine.pump();
        // Drops the first click, so the list below holds the second press alone.
        windows.log.clear();
        machine.clock().advance(c.gap);
        headless::click(x + c.dx, y + c.dy, c.second);
        machine.pump();
        std::vector<UINT> presses;
        for (auto& r : windows.log)
            if (r.hwnd == target && (r.message == WM_LBUTTONDOWN || r.message == WM_LBUTTONDBLCLK ||
                                     r.message == WM_RBUTTONDOWN || r.message == WM_RBUTTONDBLCLK))
                presses.push_back(r.message);
        ASSERT_EQ(presses.size(), 1u) << "case " << i;
        EXPECT_EQ(presses[0], c.want) << "case " << i;
        ++i;
    }
}

TEST_F(UserInput, AThirdPressStartsOver) {
    HWND dbl = windows.top(400, 400, 100, 100, WS_POPUP | WS_VISIBLE, HWND{}, 0, "RecordingDbl");
    machine.pump();
    windows.log.clear();
    headless::double_click(450, 450);
    // Same spot and no advance of the clock here, so it is the double click having used up the
    // pair that makes this a plain press.
    headless::click(450, 450);
    machine.pump();
    std::vector<UINT> want = {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN};
    EXPECT_EQ(windows.sequence(dbl, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}), want);
}

TEST_F(UserInput, ClickingAnInactiveWindowActivatesItUnlessItSaysNo) {
    HWND other = windows.top(400, 400, 50, 50);
    HWND menu = windows.top(500, 500, 50, 50);
    windows.on(menu, [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Refuses the activation but not the press: menu still gets its WM_LBUTTONDOWN while top
        // stays active.
        if (m == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
        return std::nullopt;
    });
    SetActiveWindow(other);
    // The point lies in button, yet the top-level window around it is the one that becomes active.
    headless::click(150, 150);
    machine.pump();
    EXPECT_EQ(GetActiveWindow(), top);
    auto acts = windows.of(WM_ACTIVATE, top);
    ASSERT_FALSE(acts.empty());
    EXPECT_EQ(acts.back().wparam, WA_CLICKACTIVE);
    EXPECT_EQ(LOWORD(DWORD(acts.back().lparam)), Word(other));
    headless::click(510, 510);
    machine.pump();
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(windows.of(WM_LBUTTONDOWN, menu).size(), 1u);
}

TEST_F(UserInput, FocusMovesWithKillAndSetFocusAndKeysFollowIt) {
    SetFocus(panel);
    windows.log.clear();
    EXPECT_EQ(SetFocus(button), panel);
    auto kill = windows.of(WM_KILLFOCUS, panel);
    auto set = windows.of(WM_SETFOCUS, button);
    ASSERT_EQ(kill.size(), 1u);
    ASSERT_EQ(set.size(), 1u);
    // Each message names the other window: the loser learns who gets the focus, the winner who had
    // it.
    EXPECT_EQ(kill[0].wparam, Word(button));
    EXPECT_EQ(set[0].wparam, Word(panel));
    headless::key_press('Q');
    machine.pump();
    EXPECT_EQ(windows.of(WM_KEYDOWN, button).size(), 1u);
    EXPECT_EQ(windows.of(WM_CHAR, button).size(), 1u);
}

TEST_F(UserInput, FocusInAnotherTopLevelWindowActivatesIt) {
    HWND other = windows.top(400, 400, 50, 50);
    HWND field = windows.child(other, 0, 0, 10, 10);
    SetActiveWindow(top);
    SetFocus(field);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetFocus(), field);
    auto inactive = windows.of(WM_ACTIVATE, top);
    ASSERT_FALSE(inactive.empty());
    EXPECT_EQ(inactive.back().wparam, WA_INACTIVE);
}

TEST_F(UserInput, DisablingOrHidingTheFocusWindowTakesTheFocusAway) {
    SetFocus(button);
    // The focus is in button, a child of panel, so disabling a parent must take it away too.
    EnableWindow(panel, FALSE);
    EXPECT_EQ(GetFocus(), HWND{});
    EnableWindow(panel, TRUE);
    SetFocus(button);
    // Gives the activation somewhere to go when top is hidden.
    HWND other = windows.top(400, 400, 50, 50);
    ShowWindow(top, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_NE(GetFocus(), button);
}

TEST_F(UserInput, KeyStateFollowsTheKeysTaken) {
    SetFocus(button);
    headless::key_down(VK_SHIFT);
    // The asynchronous state follows the key at once, while GetKeyState waits until the key
    // message is taken, so before the pump the two differ. The high bit means down and makes the
    // 16-bit result negative.
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0x8000);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0) << "not yet taken";
    machine.pump();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    headless::key_up(VK_SHIFT);
    machine.pump();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(UserInput, TheCursorIsWhereTheLastEventPutIt) {
    headless::mouse_move(33, 44);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p, (POINT{33, 44}));
    SetCursorPos(5000, -3);
    GetCursorPos(&p);
    // The last column is 1023, so 5000 is cut to that, and -3 is raised to 0.
    EXPECT_EQ(p, (POINT{1023, 0})) << "kept on the screen";
}

// A display that knows which top-level window a press fell in (the X server does) says so, and
// the press goes there, whatever the core's order has above it: the desktop may stack its windows
// otherwise. A window that cannot take it leaves the choice to the order.
TEST_F(UserInput, APressGoesToTheWindowTheDisplaySawItIn) {
    HWND over = windows.top(150, 150, 200, 200);  // above top in the core's order
    HWND hidden = windows.top(100, 100, 200, 200, WS_POPUP);
    machine.pump();
    using machine::MouseAction;
    // seen_in is the window the display reports, 0 for none. Where it is followed, the point
    // counts from top: 260 - 100 = 160. Where it is not, over at (150, 150) gets the press: 260 -
    // 150 = 110. (320, 320) is past top's end at 300, so over takes that one as well.
    struct Case {
        const char* what;
        machine::WindowId seen_in;
        POINT at;
        HWND want;
        LPARAM where;
    } cases[] = {
        {"seen in the lower window", Word(top), {260, 260}, top, MAKELONG(160, 160)},
        {"seen in a child's top-level window", Word(top), {100 + 10 + 20 + 5, 100 + 10 + 20 + 7}, button, MAKELONG(5, 7)},
        {"seen nowhere the display could say", 0, {260, 260}, over, MAKELONG(110, 110)},
        {"seen in a window the point is not in", Word(top), {320, 320}, over, MAKELONG(170, 170)},
        {"seen in a window the core hid meanwhile", Word(hidden), {260, 260}, over, MAKELONG(110, 110)},
        {"seen in a window that is no more", 0x7777, {260, 260}, over, MAKELONG(110, 110)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BringWindowToTop(over);  // a press activates, and raises, the window it reaches
        machine.pump();
        windows.log.clear();
        win16::deliver_mouse(c.at.x, c.at.y, MouseAction::press, MouseButton::left, c.seen_in);
        win16::deliver_mouse(c.at.x, c.at.y, MouseAction::release, MouseButton::left, c.seen_in);
        machine.pump();
        auto downs = windows.of(WM_LBUTTONDOWN);
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].hwnd, c.want);
        EXPECT_EQ(downs[0].lparam, c.where);
        // A capture left over from the press would draw the next case's press to its holder,
        // wherever the point is.
        ReleaseCapture();
    }
    SCOPED_TRACE("seen in a disabled window: nobody gets it, as where the order finds one");
    // over holds (260, 260) too, but a disabled window does not pass the press on as a hidden or
    // destroyed one does.
    EnableWindow(top, FALSE);
    windows.log.clear();
    win16::deliver_mouse(260, 260, MouseAction::press, MouseButton::left, Word(top));
    win16::deliver_mouse(260, 260, MouseAction::release, MouseButton::left, Word(top));
    machine.pump();
    EXPECT_TRUE(windows.of(WM_LBUTTONDOWN).empty());
}

// The deepest visible window under a screen point; a disabled child gives way to the window it
// lies on, and a hidden or minimized window to what is below it.
TEST_F(UserInput, WindowFromPointFindsTheDeepestVisibleEnabledWindow) {
    HWND below = windows.top(0, 0, 400, 400);
    SetWindowPos(below, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HWND hidden = windows.child(panel, 60, 60, 20, 20, WS_CHILD);
    struct {
        POINT p;
        HWND want;
    } cases[] = {{{135, 135}, button}, {{115, 115}, panel},  {{165, 165}, panel} /* under the hidden child */,
                 {{250, 250}, top},    {{350, 350}, below}, {{450, 10}, HWND{}}};
    for (auto& c : cases) EXPECT_EQ(WindowFromPoint(c.p), c.want) << c.p.x << "," << c.p.y;
    EXPECT_NE(hidden, HWND{});
    EnableWindow(button, FALSE);
    EXPECT_EQ(WindowFromPoint(POINT{135, 135}), panel);
    ShowWindow(top, SW_MINIMIZE);
    EXPECT_EQ(WindowFromPoint(POINT{135, 135}), below);
    // Restored first, so that hiding is tested on a window of normal size and not on a minimized
    // one.
    ShowWindow(top, SW_RESTORE);
    ShowWindow(top, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(POINT{250, 250}), below);
}

}  // namespace
