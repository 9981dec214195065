// The window table: handles, destruction, owners and visibility, z-order and the desktop's records.
#include <algorithm>
#include <cstring>
#include <set>

#include "system/win16/User.h"
#include "tests/support/HeadlessTest.h"

namespace {

// Drives the window calls of User and checks what they leave behind: handle values, the parent and
// owner trees, visibility, stacking order and the records the display keeps. Most tests make their
// windows through the shared `windows` helper, act on them, then read the state back through query
// calls. Where messages matter, they are read from the helper's log, which some tests clear first
// so that only the step under test is in it. Tests about window classes register their own and
// call CreateWindow directly.
class UserWindows : public HeadlessTest {
protected:
    support::RecordingWindows windows;
};

TEST_F(UserWindows, HandlesAreNeverZeroAndNotReusedSoonAfterDeath) {
    // Each window dies before the next is made, so a table that handed a freed handle straight out
    // again would make the insert fail within the 500 rounds.
    std::set<Word> seen;
    for (int i = 0; i < 500; ++i) {
        HWND h = windows.top(0, 0, 10, 10, WS_POPUP);
        ASSERT_NE(Word(h), 0);
        EXPECT_TRUE(seen.insert(Word(h)).second) << "handle " << Word(h) << " handed out twice";
        DestroyWindow(h);
        EXPECT_FALSE(IsWindow(h)) << Word(h);
    }
}

TEST_F(UserWindows, The32BitHandleDiffersAndMapsBack) {
    HWND h = windows.top(0, 0, 10, 10);
    DWORD h32 = win16::hwnd32_of(h);
    // The non-zero high word is what tells the two kinds of handle apart: a 16-bit value widened
    // to 32 bits has zero there and so maps to no window.
    EXPECT_NE(HIWORD(h32), 0) << h32;
    EXPECT_EQ(win16::hwnd_from32(h32), h);
    EXPECT_EQ(win16::hwnd_from32(Word(h)), HWND{}) << "a bare 16-bit value is no 32-bit handle";
    DestroyWindow(h);
    // Both directions must forget a dead window, so a 32-bit value kept past destruction finds
    // nothing.
    EXPECT_EQ(win16::hwnd_from32(h32), HWND{});
    EXPECT_EQ(win16::hwnd32_of(h), 0u);
}

TEST_F(UserWindows, DestroyTakesChildrenAndOwnedWindowsWithItInWindowsOrder) {
    HWND owner = windows.top(0, 0, 100, 100);
    HWND child = windows.child(owner, 0, 0, 10, 10);
    HWND grandchild = windows.child(child, 0, 0, 5, 5);
    HWND owned = windows.top(0, 0, 50, 50, WS_POPUP, owner);
    windows.log.clear();
    EXPECT_TRUE(DestroyWindow(owner));
    for (HWND h : {owner, child, grandchild, owned}) EXPECT_FALSE(IsWindow(h)) << Word(h);
    std::vector<std::pair<Word, UINT>> got;
    for (auto& r : windows.log)
        if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) got.push_back({Word(r.hwnd), r.message});
    // The owned window goes first and completes both messages before the owner gets its first.
    // Inside the tree WM_DESTROY runs from parent to child and WM_NCDESTROY from child to parent,
    // so a parent's last message comes after those of its descendants.
    std::vector<std::pair<Word, UINT>> want = {
        {Word(owned), WM_DESTROY},     {Word(owned), WM_NCDESTROY},      {Word(owner), WM_DESTROY},
        {Word(child), WM_DESTROY},     {Word(grandchild), WM_DESTROY},   {Word(grandchild), WM_NCDESTROY},
        {Word(child), WM_NCDESTROY},   {Word(owner), WM_NCDESTROY}};
    EXPECT_EQ(got, want);
}

TEST_F(UserWindows, MinimizingAnOwnerHidesWhatItOwnsAndRestoringBringsBackOnlyThose) {
    HWND app = windows.top(0, 0, 0, 0, WS_POPUP | WS_VISIBLE);
    HWND form = windows.top(10, 10, 100, 100, WS_POPUP | WS_VISIBLE, app);
    // Made without WS_VISIBLE, so restoring the owner has to tell the windows it hid from those
    // that were hidden already.
    HWND hidden = windows.top(10, 10, 100, 100, WS_POPUP, app);
    ShowWindow(app, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(app));
    EXPECT_FALSE(IsWindowVisible(form));
    auto shows = windows.of(WM_SHOWWINDOW, form);
    ASSERT_FALSE(shows.empty());
    // In WM_SHOWWINDOW wparam says whether the window is being shown, and lparam why: here because
    // its owner was minimized, not because of a ShowWindow call on the form itself.
    EXPECT_EQ(shows.back().wparam, FALSE);
    EXPECT_EQ(shows.back().lparam, SW_PARENTCLOSING);
    ShowWindow(app, SW_RESTORE);
    EXPECT_TRUE(IsWindowVisible(form));
    EXPECT_EQ(windows.of(WM_SHOWWINDOW, form).back().lparam, SW_PARENTOPENING);
    EXPECT_FALSE(IsWindowVisible(hidden)) << "a window that was hidden before stays hidden";
}

TEST_F(UserWindows, AWindowHiddenByItsOwnerAndThenShownOnItsOwnStaysShown) {
    // The program's first tick: minimize and hide the application window, later show the form.
    HWND app = windows.top(0, 0, 0, 0, WS_POPUP | WS_VISIBLE);
    HWND form = windows.top(10, 10, 100, 100, WS_POPUP, app);
    ShowWindow(form, SW_SHOWMINNOACTIVE);
    // A minimized window still counts as visible; only hiding it or a parent changes that.
    EXPECT_TRUE(IsWindowVisible(form));
    ShowWindow(app, SW_MINIMIZE);
    ShowWindow(app, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(form));
    EXPECT_FALSE(IsWindowVisible(app));
    // The owner is still hidden here. The form's own show command must nevertheless show it, undo
    // its minimized state and activate it.
    ShowWindow(form, SW_SHOWNORMAL);
    EXPECT_TRUE(IsWindowVisible(form));
    EXPECT_FALSE(IsIconic(form));
    EXPECT_EQ(GetActiveWindow(), form);
}

TEST_F(UserWindows, IsWindowVisibleNeedsEveryParentShownButNotTheOwner) {
    // The owner stays hidden for the whole test, so each time the leaf is found visible it also
    // shows that owners are not consulted.
    HWND owner = windows.top(0, 0, 100, 100, WS_POPUP);
    HWND top = windows.top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE, owner);
    HWND mid = windows.child(top, 0, 0, 50, 50);
    HWND leaf = windows.child(mid, 0, 0, 10, 10);
    EXPECT_TRUE(IsWindowVisible(leaf));
    ShowWindow(mid, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(leaf));
    // Visibility is worked out along the parent chain and not written into the descendants. That
    // is why showing the middle window again is enough to bring the leaf back.
    EXPECT_TRUE(GetWindowLong(leaf, GWL_STYLE) & WS_VISIBLE) << "its own flag is untouched";
    ShowWindow(mid, SW_SHOW);
    ShowWindow(top, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(leaf));
    ShowWindow(top, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(leaf));
}

TEST_F(UserWindows, ShowWindowCommandsTable) {
    struct Case {
        int command;
        bool visible, iconic, active;
    } cases[] = {
        {SW_HIDE, false, false, false},          {SW_SHOWNORMAL, true, false, true},
        {SW_SHOWMINIMIZED, true, true, true},    {SW_SHOW, true, false, true},
        {SW_MINIMIZE, true, true, false},        {SW_SHOWMINNOACTIVE, true, true, false},
        {SW_RESTORE, true, false, true},         {SW_SHOWNA, true, false, false},
        {SW_SHOWNOACTIVATE, true, false, false},
    };
    for (const Case& c : cases) {
        HWND other = windows.top(0, 0, 10, 10, WS_POPUP | WS_VISIBLE);
        HWND h = windows.top(0, 0, 10, 10, WS_POPUP);
        // Another window is active before each command, so h can only end up active if the command
        // activated it. SW_SHOWMINIMIZED does so, while SW_MINIMIZE and SW_SHOWMINNOACTIVE leave
        // the same iconic window inactive.
        SetActiveWindow(other);
        ShowWindow(h, c.command);
        EXPECT_EQ(bool(IsWindowVisible(h)), c.visible) << "command " << c.command;
        EXPECT_EQ(bool(IsIconic(h)), c.iconic) << "command " << c.command;
        EXPECT_EQ(GetActiveWindow() == h, c.active) << "command " << c.command;
        DestroyWindow(h);
        DestroyWindow(other);
    }
}

TEST_F(UserWindows, ShowWindowReturnsThePreviousVisibility) {
    HWND h = windows.top(0, 0, 10, 10, WS_POPUP);
    // The result is the state before the call, not success: the first SW_SHOW returns false
    // although it shows the window.
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    EXPECT_TRUE(ShowWindow(h, SW_SHOW));
    EXPECT_TRUE(ShowWindow(h, SW_HIDE));
    EXPECT_FALSE(ShowWindow(h, SW_HIDE));
}

TEST_F(UserWindows, TopmostWindowsStayAboveAndOwnedWindowsAboveTheirOwner) {
    HWND owner = windows.top(0, 0, 100, 100);
    HWND owned = windows.top(0, 0, 50, 50, WS_POPUP | WS_VISIBLE, owner);
    HWND topmost = windows.top(0, 0, 10, 10, WS_POPUP | WS_VISIBLE, HWND{}, WS_EX_TOPMOST);
    HWND other = windows.top(0, 0, 10, 10);
    // `other` was created last and so lies above the owner until now. Activation lifts the owner
    // and its owned window over it, but not over the topmost one.
    SetActiveWindow(owner);
    HWND order[8];
    int n = win16::top_level_windows(order, 8);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(order[0], topmost);
    EXPECT_EQ(order[1], owned);
    EXPECT_EQ(order[2], owner);
    EXPECT_EQ(order[3], other);
    // Entering the topmost band puts the window above those already in it and sets WS_EX_TOPMOST
    // in its extended style. The flags keep its place, size and activation out of the test.
    SetWindowPos(other, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    win16::top_level_windows(order, 8);
    EXPECT_EQ(order[0], other);
    EXPECT_TRUE(GetWindowLong(other, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// The desktop keeps a dialog above the window it is shown over, in that window's layer: the
// application's forms over the main window, owned windows over their owner. The core's own order
// keeps them so too, or a click on a dialog over the on-top main window goes to the window below it.
TEST_F(UserWindows, AWindowKeptWithATopmostOneIsStackedAboveIt) {
    HWND app = windows.top(0, 0, 0, 0, WS_POPUP | WS_VISIBLE);
    HWND main = windows.top(100, 100, 300, 200, WS_POPUP, app, WS_EX_TOPMOST);
    // The dialog is owned by the application window, not by the main window. What keeps it over
    // the main window is therefore the pair of set_ calls below, not ordinary ownership.
    HWND dialog = windows.top(150, 150, 300, 200, WS_POPUP, app);
    HWND other = windows.top(0, 0, 600, 600, WS_POPUP | WS_VISIBLE);
    win16::set_application_window(app);
    win16::set_main_window(main);
    auto order = [] {
        HWND list[8];
        // The count is cut to the array's length so that the copied range cannot run past the 8
        // slots.
        int n = win16::top_level_windows(list, 8);
        return std::vector<HWND>(list, list + std::min(n, 8));
    };
    auto above = [&](HWND a, HWND b) {
        std::vector<HWND> o = order();
        // The list runs from top to bottom, so an earlier position means higher. A window missing
        // from the list is found at the end, which makes the answer false when that window is `a`.
        return std::find(o.begin(), o.end(), a) < std::find(o.begin(), o.end(), b);
    };
    ShowWindow(main, SW_SHOWNORMAL);
    ShowWindow(dialog, SW_SHOW);
    EXPECT_TRUE(above(dialog, main));
    // The point (200, 200) lies inside the main window, the dialog and `other` alike, so the hit
    // depends on the stacking order alone.
    EXPECT_EQ(WindowFromPoint(POINT{200, 200}), dialog) << "where the dialog lies over the main window";
    // The main window raised (shown again, activated): the dialog stays above it.
    SetActiveWindow(main);
    ShowWindow(main, SW_SHOWNORMAL);
    EXPECT_TRUE(above(dialog, main));
    EXPECT_EQ(WindowFromPoint(POINT{200, 200}), dialog);
    // Kept with a window of the top band, it is in that band itself: above a window raised later.
    SetActiveWindow(other);
    EXPECT_TRUE(above(dialog, other));
    EXPECT_TRUE(above(main, other));
    // The main window ends at x 400 and y 300, so (420, 320) is covered only by the dialog and
    // `other`. The hit proves that the dialog itself is above the window just activated.
    EXPECT_EQ(WindowFromPoint(POINT{420, 320}), dialog);
    // A box owned by the dialog goes above the dialog, and stays there when the main window rises.
    HWND box = windows.top(160, 160, 50, 50, WS_POPUP | WS_VISIBLE, dialog);
    SetActiveWindow(main);
    std::vector<HWND> o = order();
    ASSERT_GE(o.size(), 4u);
    // Only the top three places are fixed; the order of the windows below them is left open.
    EXPECT_EQ(std::vector<HWND>(o.begin(), o.begin() + 3), (std::vector<HWND>{box, dialog, main}));
    // Without the top band around it, a window that is not topmost sinks below a new one again.
    SetWindowPos(main, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetActiveWindow(other);
    EXPECT_TRUE(above(other, dialog));
    EXPECT_TRUE(above(dialog, main)) << "still over the window it is kept with";
}

TEST_F(UserWindows, ChildrenAreCreatedAtTheBottomOfTheirSiblings) {
    HWND parent = windows.top(0, 0, 100, 100);
    HWND first = windows.child(parent, 0, 0, 10, 10);
    HWND second = windows.child(parent, 0, 0, 10, 10);
    // GW_CHILD gives the topmost child. It is still the first one, because a new child goes below
    // its siblings, whereas a new top-level window goes on top.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), second);
}

TEST_F(UserWindows, RectanglesOfNestedChildren) {
    HWND top = windows.top(100, 50, 200, 150);
    HWND child = windows.child(top, 10, 20, 80, 60);
    HWND leaf = windows.child(child, 5, 5, 10, 10);
    RECT r;
    GetWindowRect(leaf, &r);
    // Offsets add up along the parents: x is 100 + 10 + 5 = 115 and y is 50 + 20 + 5 = 75, and the
    // 10 by 10 size gives the right and bottom edges.
    EXPECT_EQ(r, (RECT{115, 75, 125, 85}));
    GetClientRect(child, &r);
    EXPECT_EQ(r, (RECT{0, 0, 80, 60}));
    POINT p{1, 2};
    ClientToScreen(leaf, &p);
    // The leaf's origin (115, 75) plus (1, 2). Going back through the top window subtracts its
    // origin (100, 50), which leaves (16, 27).
    EXPECT_EQ(p, (POINT{116, 77}));
    ScreenToClient(top, &p);
    EXPECT_EQ(p, (POINT{16, 27}));
}

TEST_F(UserWindows, WindowTextGoesThroughTheMessagesAndReachesTheDisplay) {
    HWND h = windows.top(0, 0, 10, 10);
    EXPECT_TRUE(SetWindowText(h, "Brindlow"));
    char buf[5];
    // Filled with non-zero bytes so that the string comparison only holds if the call writes the
    // terminator itself. The size of 5 includes it, which leaves room for 4 characters.
    std::memset(buf, 0xCC, sizeof buf);
    EXPECT_EQ(GetWindowText(h, buf, 5), 4);
    EXPECT_STREQ(buf, "Brin");
    // The length is that of the whole text, whatever an earlier copy was cut to.
    EXPECT_EQ(GetWindowTextLength(h), 8);
    EXPECT_EQ(machine.display().window(Word(h))->title, "Brindlow");
}

TEST_F(UserWindows, TaskBarPresence) {
    HWND app = windows.top(0, 0, 0, 0, WS_POPUP | WS_VISIBLE);
    HWND form = windows.top(0, 0, 10, 10, WS_POPUP | WS_VISIBLE, app);
    HWND tool = windows.top(0, 0, 10, 10, WS_POPUP | WS_VISIBLE, HWND{}, WS_EX_TOOLWINDOW);
    // Neither owned nor a tool window, but hidden. The application window has no size either and
    // is listed, so it is not the empty size that keeps this one out.
    HWND utility = windows.top(0, 0, 0, 0, WS_POPUP);
    win16::set_application_window(app);
    auto& d = machine.display();
    EXPECT_TRUE(d.window(Word(app))->in_task_bar);
    EXPECT_FALSE(d.window(Word(form))->in_task_bar);
    EXPECT_TRUE(d.window(Word(form))->owner_is_application);
    EXPECT_FALSE(d.window(Word(tool))->in_task_bar);
    EXPECT_FALSE(d.window(Word(utility))->in_task_bar);
    ShowWindow(app, SW_MINIMIZE);
    // Minimizing keeps the entry in the task bar and only hiding removes it. The form, hidden
    // along with its owner, is recorded as hidden rather than minimized.
    EXPECT_TRUE(d.window(Word(app))->in_task_bar);
    EXPECT_EQ(d.window(Word(app))->visibility, machine::Visibility::minimized);
    ShowWindow(app, SW_HIDE);
    EXPECT_FALSE(d.window(Word(app))->in_task_bar);
    EXPECT_EQ(d.window(Word(form))->visibility, machine::Visibility::hidden);
}

TEST_F(UserWindows, TheDisplayHearsOnlyOfRealChanges) {
    HWND h = windows.top(0, 0, 10, 10, WS_POPUP);
    // Drops the events of the window's creation, so the count covers only the three calls below.
    // The first ShowWindow is the one real change.
    machine.display().clear_events();
    ShowWindow(h, SW_SHOWNA);
    ShowWindow(h, SW_SHOWNA);
    SetWindowText(h, "");
    int changes = 0;
    for (auto& e : machine.display().events())
        if (e.kind == headless::DisplayEvent::Kind::changed) ++changes;
    EXPECT_EQ(changes, 1);
}

TEST_F(UserWindows, WindowWordsAndTheHostObject) {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    // Six bytes, at offsets 0 to 5. A long at offset 2 just fits, while one at offset 4 would need
    // bytes up to 7 and is refused with 0.
    wc.cbWndExtra = 6;
    wc.lpszClassName = "Worded";
    ASSERT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(RegisterClass(&wc), 0) << "a name is taken once";
    int object = 0;
    // The class is found although the case differs from the registered name. The last argument
    // comes back unchanged from GetWindowObject.
    HWND h = CreateWindow("worded", "", WS_POPUP, 0, 0, 1, 1, HWND{}, HMENU{}, HINSTANCE{}, &object);
    ASSERT_TRUE(IsWindow(h));
    EXPECT_EQ(GetWindowObject(h), &object);
    EXPECT_EQ(GetWindowLong(h, 0), 0);
    SetWindowLong(h, 2, 0x12345678);
    // The long is stored low word first, so offset 2 reads 0x5678 and offset 4 reads 0x1234.
    EXPECT_EQ(GetWindowWord(h, 2), 0x5678);
    EXPECT_EQ(GetWindowWord(h, 4), 0x1234);
    EXPECT_EQ(SetWindowLong(h, 4, 1), 0) << "beyond the window words";
}

TEST_F(UserWindows, AFailedCreateLeavesNoWindow) {
    HWND refusing{};
    WNDCLASS wc;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // Answering WM_CREATE with -1 refuses the window. CreateWindow must then return null and
        // also take the half-made window out of the table, which the empty top-level list
        // confirms.
        return m == WM_CREATE ? -1 : DefWindowProc(h, m, w, l);
    };
    wc.lpszClassName = "Refusing";
    RegisterClass(&wc);
    refusing = CreateWindow("Refusing", "", WS_POPUP, 0, 0, 1, 1, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    EXPECT_EQ(refusing, HWND{});
    HWND list[4];
    EXPECT_EQ(win16::top_level_windows(list, 4), 0);
}

TEST_F(UserWindows, AClassGoesOnlyOnceNoWindowOfItIsLeftAndKeepsTheNameItWasGiven) {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Passing";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND h = CreateWindow("passing", "", WS_POPUP, 0, 0, 10, 10, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    ASSERT_NE(h, HWND{}) << "class names are found whatever their case";
    char name[16];
    std::memset(name, 0xCC, sizeof name);
    // The count leaves out the terminator, and the name has the case used at registration, not the
    // one passed to CreateWindow.
    EXPECT_EQ(GetClassName(h, name, sizeof name), 7);
    EXPECT_STREQ(name, "Passing");
    EXPECT_EQ(GetClassName(h, name, 5), 4) << "cut to the buffer, terminator included";
    EXPECT_STREQ(name, "Pass");
    EXPECT_EQ(UnregisterClass("Passing", HINSTANCE{}), FALSE) << "a window of it is alive";
    DestroyWindow(h);
    EXPECT_EQ(GetClassName(h, name, sizeof name), 0) << "a dead window has no class";
    EXPECT_EQ(UnregisterClass("PASSING", HINSTANCE{}), TRUE);
    // `wc` is registered again at the end of the test, so this failed lookup must leave its
    // contents usable.
    EXPECT_EQ(GetClassInfo(HINSTANCE{}, "Passing", &wc), FALSE);
    EXPECT_EQ(UnregisterClass("Passing", HINSTANCE{}), FALSE) << "gone already";
    EXPECT_EQ(CreateWindow("Passing", "", WS_POPUP, 0, 0, 10, 10, HWND{}, HMENU{}, HINSTANCE{}, nullptr), HWND{});
    EXPECT_NE(RegisterClass(&wc), 0) << "the name is free again";
}

// A child moved to another parent keeps its place in parent coordinates and goes below its new
// siblings; a top-level window, a window into itself or into its own descendant is refused.
TEST_F(UserWindows, SetParentMovesAChildAndRefusesWhatWouldBreakTheTree) {
    HWND a = windows.top(0, 0, 100, 100);
    HWND b = windows.top(200, 0, 100, 100);
    HWND child = windows.child(a, 10, 20, 30, 30);
    HWND grandchild = windows.child(child, 1, 1, 5, 5);
    HWND sibling = windows.child(b, 0, 0, 10, 10);
    EXPECT_EQ(SetParent(child, b), a);
    EXPECT_EQ(GetParent(child), b);
    // The grandchild was not moved itself; it follows because its parent did.
    EXPECT_TRUE(IsChild(b, grandchild));
    EXPECT_FALSE(IsChild(a, child));
    EXPECT_EQ(GetWindow(a, GW_CHILD), HWND{});
    EXPECT_EQ(GetWindow(sibling, GW_HWNDNEXT), child);
    RECT r;
    GetWindowRect(child, &r);
    // The child keeps its position (10, 20), now counted from b's origin (200, 0), so it lands at
    // (210, 20) with its size of 30 by 30 unchanged.
    EXPECT_EQ(r, (RECT{210, 20, 240, 50}));
    EXPECT_EQ(SetParent(a, b), HWND{}) << "top-level";
    EXPECT_EQ(SetParent(child, child), HWND{}) << "into itself";
    EXPECT_EQ(SetParent(child, grandchild), HWND{}) << "into its own descendant";
    EXPECT_EQ(SetParent(child, HWND{0x7777}), HWND{}) << "no such parent";
    // None of the refused calls above may have altered the tree, so the child is still under b.
    EXPECT_EQ(GetParent(child), b);
}

TEST_F(UserWindows, GetTopWindowAndBringWindowToTopSpeakOfTheSameOrder) {
    HWND lower = windows.top(0, 0, 10, 10);
    HWND upper = windows.top(0, 0, 10, 10);
    EXPECT_EQ(GetTopWindow(HWND{}), upper) << "new top-level windows go on top";
    EXPECT_EQ(BringWindowToTop(lower), TRUE);
    EXPECT_EQ(GetTopWindow(HWND{}), lower);
    EXPECT_EQ(GetWindow(lower, GW_HWNDNEXT), upper);

    HWND first = windows.child(upper, 0, 0, 5, 5);
    HWND second = windows.child(upper, 0, 0, 5, 5);
    // Among children the first one made is on top, the reverse of the top-level windows above,
    // until the second is raised.
    EXPECT_EQ(GetTopWindow(upper), first);
    BringWindowToTop(second);
    EXPECT_EQ(GetTopWindow(upper), second);
    EXPECT_EQ(GetTopWindow(first), HWND{}) << "no children";
    EXPECT_EQ(BringWindowToTop(HWND{0x7777}), FALSE);
}

// Client coordinates of the parent; hidden and disabled children are found as well, the topmost
// of overlapping ones first; a point outside the parent finds nothing.
TEST_F(UserWindows, ChildWindowFromPointLooksOnlyOneLevelDown) {
    HWND parent = windows.top(100, 100, 100, 80);
    HWND left = windows.child(parent, 0, 0, 50, 80);
    HWND over = windows.child(parent, 40, 0, 60, 40, WS_CHILD);  // hidden, below left in the order
    HWND inner = windows.child(left, 5, 5, 10, 10);
    EnableWindow(left, FALSE);
    struct {
        POINT p;
        HWND want;
    } cases[] = {{{7, 7}, left},     {{45, 10}, left},     {{60, 10}, over},  {{60, 50}, parent},
                 {{99, 79}, parent}, {{100, 10}, HWND{}}, {{-1, 0}, HWND{}}};
    for (auto& c : cases) EXPECT_EQ(ChildWindowFromPoint(parent, c.p), c.want) << c.p.x << "," << c.p.y;
    EXPECT_EQ(ChildWindowFromPoint(left, POINT{6, 6}), inner);
    EXPECT_EQ(ChildWindowFromPoint(HWND{0x7777}, POINT{0, 0}), HWND{});
}

// The pop-ups an owner hid come back when it shows them again; one the program hid itself stays hidden.
TEST_F(UserWindows, ShowOwnedPopupsHidesTheVisibleOnesAndBringsBackOnlyThose) {
    HWND owner = windows.top(0, 0, 100, 100);
    HWND shown = windows.top(0, 0, 50, 50, WS_POPUP | WS_VISIBLE, owner);
    HWND hidden = windows.top(0, 0, 50, 50, WS_POPUP, owner);
    HWND stranger = windows.top(0, 0, 50, 50);
    windows.log.clear();
    EXPECT_EQ(ShowOwnedPopups(owner, FALSE), TRUE);
    EXPECT_FALSE(IsWindowVisible(shown));
    EXPECT_TRUE(IsWindowVisible(owner));
    EXPECT_TRUE(IsWindowVisible(stranger));
    auto notes = windows.of(WM_SHOWWINDOW);
    // Exactly one message: the pop-up that was already hidden is not told again, and the window
    // without this owner is left alone.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].hwnd, shown);
    EXPECT_EQ(notes[0].wparam, FALSE);
    EXPECT_EQ(notes[0].lparam, SW_PARENTCLOSING);
    windows.log.clear();
    EXPECT_EQ(ShowOwnedPopups(owner, TRUE), TRUE);
    EXPECT_TRUE(IsWindowVisible(shown));
    // Showing brings back only what the earlier call hid, so this pop-up, never shown, gets
    // neither visibility nor a message.
    EXPECT_FALSE(IsWindowVisible(hidden));
    notes = windows.of(WM_SHOWWINDOW);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].lparam, SW_PARENTOPENING);
    EXPECT_EQ(ShowOwnedPopups(HWND{0x7777}, TRUE), FALSE);
}

}  // namespace
