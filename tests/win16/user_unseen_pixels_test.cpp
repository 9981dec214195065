// A top-level window that cannot be seen is not painted and keeps no pixels; seen again, it is painted whole.
#include "system/machine/Surface.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"
#include "tests/support/HeadlessTest.h"

namespace {

class UnseenPixels : public HeadlessTest {
protected:
    support::RecordingWindows windows;

    void settle() { machine.pump(); }

    // Paints the window black where asked, and remembers what it was asked in `painted`.
    void paint_black(HWND h) {
        windows.on(h, [this](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m != WM_PAINT) return std::nullopt;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(w, &ps);
            painted.push_back(ps.rcPaint);
            HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
            FillRect(dc, &ps.rcPaint, black);
            DeleteObject(black);
            EndPaint(w, &ps);
            return 0;
        });
    }
    std::vector<RECT> painted;
};

struct UnseenCase {
    const char* name;
    int hide;  // SW_HIDE or SW_MINIMIZE
    int show;  // what shows it again
};
void PrintTo(const UnseenCase& c, std::ostream* os) { *os << c.name; }

class Unseen : public UnseenPixels, public ::testing::WithParamInterface<UnseenCase> {};

TEST_P(Unseen, NoPaintNorPixelsUntilSeenThenPaintedWhole) {
    HWND h = windows.top(10, 10, 40, 30);
    paint_black(h);
    settle();
    ASSERT_EQ(painted.size(), 1u);
    machine::Surface* s = win16::surface_of(h);
    ASSERT_EQ(s->width(), 40);
    EXPECT_EQ(s->at(39, 29), 0u);

    ShowWindow(h, GetParam().hide);
    settle();
    painted.clear();
    InvalidateRect(h, nullptr, TRUE);
    HDC dc = GetDC(h);
    RECT all{0, 0, 40, 30};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);  // drawn where nobody can see it: nothing to draw on, nothing breaks
    DeleteObject(white);
    ReleaseDC(h, dc);
    settle();
    EXPECT_TRUE(painted.empty()) << "painted while it could not be seen";
    EXPECT_TRUE(s->pixels().empty()) << "pixels kept while it could not be seen";

    ShowWindow(h, GetParam().show);
    settle();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0], all) << "not painted whole";
    ASSERT_EQ(s->width(), 40);
    ASSERT_EQ(s->height(), 30);
    for (machine::Pixel p : s->pixels()) ASSERT_EQ(p, 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, Unseen,
                         ::testing::Values(UnseenCase{"hidden then shown", SW_HIDE, SW_SHOW},
                                           UnseenCase{"minimized then restored", SW_MINIMIZE, SW_RESTORE}),
                         [](const ::testing::TestParamInfo<UnseenCase>& info) {
                             return info.param.hide == SW_HIDE ? std::string("Hidden") : std::string("Minimized");
                         });

// A window made hidden has no pixels until it first shows.
TEST_F(UnseenPixels, AWindowMadeHiddenHoldsNoPixelsUntilItShows) {
    HWND h = windows.top(0, 0, 50, 20, WS_POPUP);
    EXPECT_TRUE(win16::surface_of(h)->pixels().empty());
    SetWindowPos(h, HWND{}, 0, 0, 60, 25, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_TRUE(win16::surface_of(h)->pixels().empty()) << "resized while hidden, it made pixels";
    ShowWindow(h, SW_SHOWNA);
    EXPECT_EQ(win16::surface_of(h)->width(), 60);
    EXPECT_EQ(win16::surface_of(h)->height(), 25);
}

}  // namespace
