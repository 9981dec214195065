// The queue: the order messages come in, WM_QUIT, translation of keys and nested loops.
#include "system/drivers/headless/HeadlessInput.h"
#include "system/win16/User.h"
#include "tests/support/HeadlessTest.h"

namespace {

class UserMessages : public HeadlessTest {
protected:
    support::RecordingWindows windows;

    // Takes and dispatches messages until the queue has no more, noting each in order. It stops at
    // WM_QUIT without dispatching it, so whatever ranks behind the quit is left for the next call.
    // Dispatching matters for WM_PAINT, which keeps coming back as long as the window has an area
    // to update.
    std::vector<UINT> take_all() {
        std::vector<UINT> got;
        MSG msg;
        while (PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE)) {
            got.push_back(msg.message);
            if (msg.message == WM_QUIT) break;
            DispatchMessage(&msg);
        }
        return got;
    }
};

// Every kind of message is made ready before the first is taken, and in a different order from the
// one expected, so the result shows the queue's ranking and not the order of arrival.
TEST_F(UserMessages, PostedThenQuitThenInputThenPaintThenTimer) {
    HWND h = windows.top(0, 0, 50, 50, WS_POPUP | WS_VISIBLE);
    take_all();  // the first paint
    SetTimer(h, 1, 10, nullptr);
    // Brings the 10 ms timer exactly to its due time.
    machine.clock().advance(10);
    InvalidateRect(h, nullptr, FALSE);
    headless::click(5, 5);
    PostMessage(h, WM_USER, 0, 0);
    PostQuitMessage(3);
    // Posted after the quit and still delivered before it: WM_QUIT waits until no posted message
    // is left.
    PostMessage(h, WM_USER + 1, 0, 0);
    std::vector<UINT> want = {WM_USER, WM_USER + 1, WM_QUIT};
    EXPECT_EQ(take_all(), want);
    // The first call stopped at the quit, so the second finds the input, the paint and the timer.
    // The click counts as three messages, the pointer's move coming first.
    want = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_PAINT, WM_TIMER};
    EXPECT_EQ(take_all(), want);
}

TEST_F(UserMessages, GetMessageReturnsFalseWithTheQuitCode) {
    PostQuitMessage(7);
    MSG msg;
    // FALSE is the answer for WM_QUIT alone, which is what ends an ordinary message loop; the exit
    // code travels in wParam.
    EXPECT_FALSE(GetMessage(&msg, HWND{}, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7);
}

TEST_F(UserMessages, PeekWithoutRemovingLeavesTheMessage) {
    HWND h = windows.top(0, 0, 10, 10, WS_POPUP);
    PostMessage(h, WM_USER, 1, 2);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, HWND{}, 0, 0, PM_NOREMOVE));
    // Gets the same message as the peek before it, and the third peek shows that there was only
    // one.
    ASSERT_TRUE(PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.lParam, 2);
    EXPECT_FALSE(PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE));
}

TEST_F(UserMessages, MessagesToADeadWindowAreDropped) {
    HWND h = windows.top(0, 0, 10, 10, WS_POPUP);
    PostMessage(h, WM_USER, 0, 0);
    // The message is already queued when its window goes, and it must not come out afterwards. New
    // posts to the handle are refused, and a send answers 0.
    DestroyWindow(h);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
}

TEST_F(UserMessages, TranslateMakesCharactersAsWindowsDoes) {
    HWND h = windows.top(0, 0, 10, 10, WS_POPUP | WS_VISIBLE);
    // Keys go to the window with the focus, so without this h would see none of them.
    SetFocus(h);
    // Shift picks the upper character of a key, and Ctrl with a letter gives its place in the
    // alphabet, 3 for C. Arrows, function keys and Delete make no character at all.
    struct Case {
        int vk;
        headless::Modifiers mods;
        int ch;  // 0: no WM_CHAR
    } cases[] = {
        {'A', {}, 'a'},           {'A', {.shift = true}, 'A'}, {'1', {}, '1'},
        {'1', {.shift = true}, '!'}, {VK_RETURN, {}, '\r'},    {VK_ESCAPE, {}, 0x1B},
        {VK_BACK, {}, 0x08},      {VK_TAB, {}, 0x09},          {VK_SPACE, {}, ' '},
        {VK_NUMPAD0 + 5, {}, '5'},    {'C', {.ctrl = true}, 3},    {VK_LEFT, {}, 0},
        {VK_F1, {}, 0},           {VK_DELETE, {}, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each key, so that the count below is of this key's characters only.
        windows.log.clear();
        headless::key_press(c.vk, c.mods);
        machine.pump();
        auto chars = windows.of(WM_CHAR, h);
        if (c.ch == 0) {
            // The text after << is evaluated only when the check fails, which is when there is a
            // first element to read.
            EXPECT_TRUE(chars.empty()) << "vk " << c.vk << " gave " << chars.front().wparam;
        } else {
            ASSERT_EQ(chars.size(), 1u) << "vk " << c.vk;
            EXPECT_EQ(chars[0].wparam, c.ch) << "vk " << c.vk;
        }
    }
}

TEST_F(UserMessages, TheCharacterComesBetweenKeyDownAndKeyUp) {
    HWND h = windows.top(0, 0, 10, 10, WS_POPUP | WS_VISIBLE);
    SetFocus(h);
    windows.log.clear();
    // Down and up are both waiting before the pump starts. The character made from the key down
    // has to get ahead of the key up that is already there.
    headless::key_press('X');
    machine.pump();
    std::vector<UINT> want = {WM_KEYDOWN, WM_CHAR, WM_KEYUP};
    EXPECT_EQ(windows.sequence(h, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}), want);
}

TEST_F(UserMessages, AModalLoopEndsOnQuitAndPostsItAgain) {
    HWND h = windows.top(0, 0, 10, 10, WS_POPUP | WS_VISIBLE);
    PostMessage(h, WM_USER, 0, 0);
    PostQuitMessage(5);
    // The condition never holds, so only the quit can end this loop. It answers false for that and
    // posts the quit again with its code, so that an outer loop ends as well.
    bool ended = win16::run_modal_loop([] { return false; });
    EXPECT_FALSE(ended);
    EXPECT_EQ(windows.of(WM_USER, h).size(), 1u) << "what came before the quit was handled";
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 5);
}

TEST_F(UserMessages, AModalLoopDisablesTheVisibleWindowsAndGivesThemBack) {
    HWND shown = windows.top(0, 0, 10, 10, WS_POPUP | WS_VISIBLE);
    HWND already_off = windows.top(0, 0, 10, 10, WS_POPUP | WS_VISIBLE | WS_DISABLED);
    HWND hidden = windows.top(0, 0, 10, 10, WS_POPUP);
    HWND dialog = windows.top(0, 0, 10, 10, WS_POPUP | WS_VISIBLE);
    bool seen_disabled = false;
    int turns = 0;
    win16::ModalOptions options;
    // Applies to visible windows other than the loop's own: shown is disabled, while hidden and
    // dialog are left alone.
    options.disable = win16::ModalOptions::Disable::all_visible;
    options.window = dialog;
    // Gives the loop something to handle between the first and the second look at the condition.
    PostMessage(dialog, WM_USER, 0, 0);
    win16::run_modal_loop(
        [&] {
            // False on the first call and true on the second, so the windows are looked at with
            // the loop well under way.
            if (turns++ == 1) {
                seen_disabled = !IsWindowEnabled(shown) && IsWindowEnabled(hidden) && IsWindowEnabled(dialog);
                return true;
            }
            return false;
        },
        options);
    EXPECT_TRUE(seen_disabled);
    EXPECT_TRUE(IsWindowEnabled(shown));
    // The loop gives back only what it took: a window that was disabled on entry isn't enabled on
    // leaving.
    EXPECT_FALSE(IsWindowEnabled(already_off)) << "a window disabled before stays disabled";
}

TEST_F(UserMessages, TheLoopWaitsOnTheClockAndStallsWhenNothingCanHappen) {
    HWND h = windows.top(0, 0, 10, 10, WS_POPUP);
    SetTimer(h, 1, 250, nullptr);
    // Waiting may move the clock by up to 1000 ms in all. The timer needs 250 of them, so
    // GetMessage returns at 250.
    machine.clock().allow(1000);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, HWND{}, 0, 0));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(machine.clock().now(), 250u);
    KillTimer(h, 1);
    // With the timer gone nothing can wake the loop. It waits out the remaining 750 ms and then
    // throws instead of hanging.
    EXPECT_THROW(GetMessage(&msg, HWND{}, 0, 0), headless::LoopStalled);
    EXPECT_EQ(machine.clock().now(), 1000u) << "the budget was used up first";
}

// The time and pointer position of the message last taken off the queue, not of now: a press taken
// late still reports where and when it happened; a peek that leaves the message changes nothing.
TEST_F(UserMessages, GetMessageTimeAndPosTellOfTheLastMessageTaken) {
    HWND h = windows.top(0, 0, 200, 200);
    machine.pump();
    // The press happens at 1234 and the move at 1734, both before any of it is taken from the
    // queue.
    machine.clock().advance(1234);
    headless::mouse_press(30, 40);
    machine.clock().advance(500);
    headless::mouse_move(150, 160);
    MSG msg;
    // The filter lets only the button press through, whatever other input is waiting.
    ASSERT_TRUE(PeekMessage(&msg, HWND{}, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
    EXPECT_EQ(GetMessageTime(), 0u) << "peeking without removing takes nothing";
    ASSERT_TRUE(GetMessage(&msg, HWND{}, WM_LBUTTONDOWN, WM_LBUTTONDOWN));
    EXPECT_EQ(msg.hwnd, h);
    EXPECT_EQ(GetMessageTime(), 1234u);
    DWORD pos = GetMessagePos();
    // Each half of the position is a signed 16-bit coordinate, x in the low word and y in the
    // high.
    EXPECT_EQ(Integer(LOWORD(pos)), 30);
    EXPECT_EQ(Integer(HIWORD(pos)), 40);
    // 1234, 500 and 66 make 1800, the time of the post. The pointer has been at 150, 160 since the
    // move, though that move was never taken.
    machine.clock().advance(66);
    PostMessage(h, WM_USER, 0, 0);
    ASSERT_TRUE(GetMessage(&msg, HWND{}, WM_USER, WM_USER));
    EXPECT_EQ(GetMessageTime(), 1800u) << "a posted message carries the time it was posted";
    pos = GetMessagePos();
    EXPECT_EQ(Integer(LOWORD(pos)), 150) << "and where the pointer was then";
    EXPECT_EQ(Integer(HIWORD(pos)), 160);
}

}  // namespace
