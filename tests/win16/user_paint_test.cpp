// Painting: update rectangles, WM_PAINT after invalidation, UpdateWindow, BeginPaint's clip and erasing.
#include "system/win16/GdiDcFactory.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"
#include "tests/support/HeadlessTest.h"

namespace {

// Drives the window layer the way a program would and checks both the messages a window receives
// and the pixels that come out. Most tests make windows through the recorder, pump away the first
// paint they owe, change the update state, then read the result from the message log,
// GetUpdateRect or the top-level window's surface. Handlers installed with `windows.on` answer
// WM_PAINT themselves and return nullopt for other messages. A child has no surface of its own
// here: its drawing lands on its top-level window's surface, so pixel checks add the child's
// origin.
class UserPaint : public HeadlessTest {
protected:
    support::RecordingWindows windows;

    // Handles what is pending, including the first paint of a newly shown window. Without it that
    // paint would be counted together with the one a test provokes.
    void settle() { machine.pump(); }
};

TEST_F(UserPaint, InvalidatingAsksForOnePaintWithTheBoundingRectangle) {
    HWND h = windows.top(0, 0, 100, 100);
    settle();
    windows.log.clear();
    RECT paint{};
    windows.on(h, [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        paint = ps.rcPaint;
        EndPaint(w, &ps);
        return 0;
    });
    // The bounding box takes the least left and top and the greatest right and bottom: min(10, 50)
    // = 10, min(10, 5) = 5, max(20, 60) = 60, max(20, 15) = 20.
    RECT a{10, 10, 20, 20}, b{50, 5, 60, 15};
    InvalidateRect(h, &a, FALSE);
    InvalidateRect(h, &b, FALSE);
    settle();
    EXPECT_EQ(windows.of(WM_PAINT, h).size(), 1u);
    EXPECT_EQ(paint, (RECT{10, 5, 60, 20}));
    settle();
    EXPECT_EQ(windows.of(WM_PAINT, h).size(), 1u) << "painting validated it";
}

TEST_F(UserPaint, HiddenWindowsCollectNoUpdate) {
    // WS_POPUP without WS_VISIBLE, so the window starts hidden.
    HWND h = windows.top(0, 0, 100, 100, WS_POPUP);
    InvalidateRect(h, nullptr, TRUE);
    RECT r;
    EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));
    ShowWindow(h, SW_SHOWNA);
    EXPECT_TRUE(GetUpdateRect(h, &r, FALSE)) << "showing a window asks for its paint";
    EXPECT_EQ(r, (RECT{0, 0, 100, 100}));
}

TEST_F(UserPaint, UpdateWindowPaintsAtOnceAndOnlyWhenNeeded) {
    HWND h = windows.top(0, 0, 100, 100);
    settle();
    windows.log.clear();
    UpdateWindow(h);
    EXPECT_TRUE(windows.of(WM_PAINT).empty());
    // Nothing is pumped between here and the count, so the one WM_PAINT can only come from
    // UpdateWindow itself.
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
    EXPECT_EQ(windows.of(WM_PAINT, h).size(), 1u);
}

TEST_F(UserPaint, BeginPaintClipsToTheUpdateRectangleOnTheTopLevelSurface) {
    HWND top = windows.top(0, 0, 100, 100);
    HWND child = windows.child(top, 20, 30, 40, 40);
    settle();
    RECT part{5, 5, 15, 10};
    InvalidateRect(child, &part, FALSE);
    // The origin is the child's place in its parent, and the clip runs from there by its size: 20
    // + 40 = 60 and 30 + 40 = 70. The update rectangle plays no part yet; it narrows the clip only
    // in BeginPaint.
    win16::DcTarget target = win16::window_dc_target(child);
    EXPECT_EQ(target.surface, win16::surface_of(top));
    EXPECT_EQ(target.origin, (POINT{20, 30}));
    EXPECT_EQ(target.clip, (RECT{20, 30, 60, 70}));

    windows.on(child, [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        // Fills the whole child on purpose, so whatever stays unpainted was cut away by
        // BeginPaint's clip and not by the drawing call.
        RECT all{0, 0, 40, 40};
        FillRect(dc, &all, black);
        DeleteObject(black);
        EndPaint(w, &ps);
        return 0;
    });
    settle();
    machine::Surface& s = *win16::surface_of(top);
    // The scan reaches five pixels beyond the child on each side (child 20..60 by 30..70), so
    // paint leaking into the parent is caught as well as paint elsewhere in the child.
    for (int y = 25; y < 75; ++y)
        for (int x = 15; x < 65; ++x) {
            // The invalidated part moved by the child's origin: 5..15 + 20 gives 25..35 across,
            // 5..10 + 30 gives 35..40 down.
            bool inside = x >= 25 && x < 35 && y >= 35 && y < 40;
            ASSERT_EQ(s.at(x, y) == 0, inside) << "at " << x << "," << y << ": " << std::hex << s.at(x, y);
        }
}

TEST_F(UserPaint, AHiddenChildDrawsNothing) {
    HWND top = windows.top(0, 0, 100, 100);
    HWND child = windows.child(top, 20, 30, 40, 40, WS_CHILD);
    win16::DcTarget target = win16::window_dc_target(child);
    EXPECT_TRUE(target.clip.right <= target.clip.left) << target.clip.left << ".." << target.clip.right;
}

TEST_F(UserPaint, EraseUsesTheClassBrushAndReportsIt) {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    // A system colour goes into a class brush as its index plus one, which keeps colour 0 apart
    // from no brush at all.
    wc.hbrBackground = HBRUSH{COLOR_BTNFACE + 1};
    wc.lpszClassName = "Faced";
    RegisterClass(&wc);
    HWND h = CreateWindow("Faced", "", WS_POPUP | WS_VISIBLE, 0, 0, 8, 8, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    machine::Surface& s = *win16::surface_of(h);
    s.resize(8, 8, 0xCCCCCC);
    InvalidateRect(h, nullptr, TRUE);
    PAINTSTRUCT ps;
    // Called directly, without a WM_PAINT. The TRUE given to InvalidateRect asks for erasing,
    // which BeginPaint has done through DefWindowProc; fErase would be set only if that were still
    // left to the caller.
    BeginPaint(h, &ps);
    EXPECT_FALSE(ps.fErase) << "the background was erased";
    EndPaint(h, &ps);
    EXPECT_EQ(s.at(3, 3), 0xC0C0C0u) << std::hex << s.at(3, 3);
}

TEST_F(UserPaint, InvalidatingAParentReachesTheChildrenItCovers) {
    HWND top = windows.top(0, 0, 100, 100);
    HWND near = windows.child(top, 0, 0, 20, 20);
    HWND far = windows.child(top, 80, 80, 20, 20);
    settle();
    // Overlaps `near` in 0..10 and stays clear of `far`, which begins at 80. As `near` sits at the
    // parent's origin, its own update rectangle has the same numbers.
    RECT corner{0, 0, 10, 10};
    InvalidateRect(top, &corner, TRUE);
    RECT r;
    EXPECT_TRUE(GetUpdateRect(near, &r, FALSE));
    EXPECT_EQ(r, (RECT{0, 0, 10, 10}));
    EXPECT_FALSE(GetUpdateRect(far, &r, FALSE));
}

// The panels of a form hold WS_CLIPCHILDREN; a parent's paint still covers its children, so they
// must be painted again after it or a shown form loses everything on its panels.
TEST_F(UserPaint, AClipChildrenParentRepaintsTheChildrenItCoversAfterItself) {
    HWND top = windows.top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND child = windows.child(top, 10, 10, 20, 20);
    settle();
    windows.log.clear();
    InvalidateRect(top, nullptr, TRUE);
    settle();
    auto parent_paints = windows.of(WM_PAINT, top);
    auto child_paints = windows.of(WM_PAINT, child);
    ASSERT_EQ(parent_paints.size(), 1u);
    ASSERT_EQ(child_paints.size(), 1u) << "the child was left under the parent's paint";
    // Walks the log in order and stops at the first WM_PAINT of either window, so the flag tells
    // which came first.
    bool parent_first = false;
    for (const auto& m : windows.log) {
        if (m.hwnd == top && m.message == WM_PAINT) { parent_first = true; break; }
        if (m.hwnd == child && m.message == WM_PAINT) break;
    }
    EXPECT_TRUE(parent_first) << "the child was painted before the parent covered it";
}

TEST_F(UserPaint, ChangedPixelsArePresentedOncePerTurn) {
    HWND h = windows.top(10, 10, 30, 30);
    settle();
    // The first paint is presented too, so its events are dropped before the surface is marked by
    // hand.
    machine.display().clear_events();
    // Two marks in one turn merge into their bounding box, {1, 2, 6, 6}. The box is in the
    // window's own pixels: its place at 10, 10 on the screen is not added.
    win16::surface_of(h)->mark_dirty({1, 2, 3, 4});
    win16::surface_of(h)->mark_dirty({5, 5, 6, 6});
    settle();
    // A second turn with nothing changed must present nothing, or the count below would be two.
    settle();
    std::vector<machine::Rect> presented;
    for (auto& e : machine.display().events())
        if (e.kind == headless::DisplayEvent::Kind::presented) presented.push_back(e.rect);
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0], (machine::Rect{1, 2, 6, 6}));
}

// Validating takes the update away without a paint; as updates are kept as one bounding rectangle,
// a rectangle that covers only part of it leaves all of it to be painted.
TEST_F(UserPaint, ValidateRectRemovesWhatItCoversWholly) {
    HWND h = windows.top(0, 0, 100, 100);
    settle();
    RECT r;
    RECT part{10, 10, 20, 20}, more{0, 0, 50, 50};
    InvalidateRect(h, &part, TRUE);
    ValidateRect(h, &more);
    EXPECT_EQ(GetUpdateRect(h, &r, FALSE), FALSE);
    // With nothing to update, the rectangle is set to zeros and not left as it was.
    EXPECT_EQ(r, (RECT{0, 0, 0, 0}));

    InvalidateRect(h, &more, TRUE);
    ValidateRect(h, &part);
    EXPECT_EQ(GetUpdateRect(h, &r, FALSE), TRUE);
    EXPECT_EQ(r, more);

    ValidateRect(h, nullptr);
    EXPECT_EQ(GetUpdateRect(h, &r, FALSE), FALSE);
    // Both invalidations asked for erasing, so validating must withdraw the erase along with the
    // paint.
    windows.log.clear();
    settle();
    EXPECT_TRUE(windows.of(WM_PAINT).empty());
    EXPECT_TRUE(windows.of(WM_ERASEBKGND).empty());
}

// A window here has no frame of its own, so its window DC is its client DC: the same origin and clip.
TEST_F(UserPaint, GetWindowDcDrawsWhereTheClientDcDraws) {
    HWND top = windows.top(0, 0, 60, 40);
    HWND child = windows.child(top, 10, 5, 20, 10);
    settle();
    HDC dc = GetWindowDC(child);
    ASSERT_NE(dc, HDC{});
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 20, 10}));
    // Pixel 0, 0 of the child lands at 10, 5 on the top-level surface. Column 20 is the first
    // beyond the child's width and would land at 30, 5 if the clip let it through.
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    SetPixel(dc, 20, 0, RGB(255, 0, 0));  // outside the window
    EXPECT_EQ(ReleaseDC(child, dc), 1);
    machine::Surface& s = *win16::surface_of(top);
    EXPECT_EQ(s.at(10, 5), 0xFF0000u);
    EXPECT_NE(s.at(30, 5), 0xFF0000u);
    // ReleaseDC must give the DC back for good; one still held would show in this count.
    EXPECT_EQ(win16::dc_count(), 0);
}

}  // namespace
