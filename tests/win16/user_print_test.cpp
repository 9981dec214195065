// WM_PRINT: a window and its children painted into a given DC as the surface shows them, on screen or not.
#include "system/machine/Surface.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"
#include "tests/support/HeadlessTest.h"
#include "tests/win16/gdi_test_canvas.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Picture;
using machine::Pixel;

constexpr Pixel sentinel = 0xCCCCCC;
constexpr LPARAM everything = PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN;

// The tree of the tests below, on a 60 x 40 window: each window fills its client area with its
// own colour in its paint, through whichever DC it is given, and marks its own top-left pixel.
// `over` overlaps `under` and comes later in the order, so on the surface it is painted later;
// `inner` is a child of `under` that reaches beyond it; `gone` is hidden.
struct Tree {
    HWND top{}, under{}, over{}, inner{}, gone{};
};

constexpr Pixel top_colour = 0x102030, under_colour = 0xA00000, over_colour = 0x00A000, inner_colour = 0x0000A0,
                gone_colour = 0xFFFF00, mark = 0x000000;

// The tree as the rule draws it: the top's colour, then each visible child within its rectangle
// and its parent's, in the order of creation, each with its mark.
Picture drawn_by_rule() {
    return gdi_test::draw(60, 40, [](int x, int y) {
        auto in = [&](int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; };
        if (in(30, 12, 31, 13)) return mark;
        if (in(30, 12, 55, 35)) return over_colour;
        if (in(18, 14, 19, 15)) return mark;
        if (in(18, 14, 40, 30)) return inner_colour;
        if (in(10, 5, 11, 6)) return mark;
        if (in(10, 5, 40, 30)) return under_colour;
        if (in(0, 0, 1, 1)) return mark;
        return top_colour;
    });
}

class UserPrint : public HeadlessTest {
protected:
    support::RecordingWindows windows;

    void settle() { machine.pump(); }

    void paints(HWND h, Pixel colour) {
        windows.on(h, [colour](HWND w, UINT m, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
            auto fill = [&](HDC dc) {
                RECT all;
                GetClientRect(w, &all);
                all.right = Integer(all.right + 50);  // beyond its own rectangle: the DC clips
                HBRUSH brush = CreateSolidBrush(win16::to_colorref(colour));
                FillRect(dc, &all, brush);
                DeleteObject(brush);
                SetPixel(dc, 0, 0, win16::to_colorref(mark));
            };
            if (m == WM_PAINT) {
                PAINTSTRUCT ps;
                fill(BeginPaint(w, &ps));
                EndPaint(w, &ps);
                return 0;
            }
            if (m == WM_PRINTCLIENT) {
                fill(HDC{wparam});
                return 0;
            }
            return std::nullopt;
        });
    }

    Tree make_tree(DWORD top_style) {
        Tree t;
        t.top = windows.top(100, 100, 60, 40, top_style);
        t.under = windows.child(t.top, 10, 5, 30, 25);
        t.over = windows.child(t.top, 30, 12, 25, 23);
        t.inner = windows.child(t.under, 8, 9, 30, 30);
        t.gone = windows.child(t.top, 0, 30, 60, 10, WS_CHILD);
        paints(t.top, top_colour);
        paints(t.under, under_colour);
        paints(t.over, over_colour);
        paints(t.inner, inner_colour);
        paints(t.gone, gone_colour);
        return t;
    }

    static Picture printed(HWND h, LPARAM flags = everything) {
        Canvas c(60, 40, sentinel);
        SendMessage(h, WM_PRINT, Word(c.dc), flags);
        return c.picture();
    }
    static Picture surface_picture(HWND h) { return win16::surface_of(h)->pixels(); }
};

struct UnseenWay {
    const char* name;
    int hide;
    int show;
};
void PrintTo(const UnseenWay& c, std::ostream* os) { *os << c.name; }

class UserPrintUnseen : public UserPrint, public ::testing::WithParamInterface<UnseenWay> {};

TEST_P(UserPrintUnseen, TheWindowOffScreenPrintsWhatTheSurfaceShowsOnceSeen) {
    Tree t = make_tree(WS_POPUP | WS_VISIBLE);
    settle();
    ShowWindow(t.top, GetParam().hide);
    settle();
    ASSERT_TRUE(win16::surface_of(t.top)->pixels().empty());
    Picture off_screen = printed(t.top);
    EXPECT_TRUE(gdi_test::same_picture(off_screen, drawn_by_rule(), 60));
    EXPECT_TRUE(win16::surface_of(t.top)->pixels().empty()) << "printing gave the window pixels of its own";

    ShowWindow(t.top, GetParam().show);
    settle();
    EXPECT_TRUE(gdi_test::same_picture(surface_picture(t.top), drawn_by_rule(), 60));
    EXPECT_TRUE(gdi_test::same_picture(printed(t.top), surface_picture(t.top), 60)) << "printed on screen";
}

INSTANTIATE_TEST_SUITE_P(Ways, UserPrintUnseen,
                         ::testing::Values(UnseenWay{"Hidden", SW_HIDE, SW_SHOW},
                                           UnseenWay{"Minimized", SW_MINIMIZE, SW_RESTORE}),
                         [](const ::testing::TestParamInfo<UnseenWay>& info) { return std::string(info.param.name); });

TEST_F(UserPrint, AWindowNeverShownPrintsToo) {
    Tree t = make_tree(WS_POPUP);
    EXPECT_TRUE(gdi_test::same_picture(printed(t.top), drawn_by_rule(), 60));
}

struct FlagsCase {
    const char* name;
    LPARAM flags;
    std::vector<UINT> top_gets;  // of WM_ERASEBKGND, WM_PRINTCLIENT
    bool children_print;
};
void PrintTo(const FlagsCase& c, std::ostream* os) { *os << c.name; }

class UserPrintFlags : public UserPrint, public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(UserPrintFlags, EachFlagAsksForItsPart) {
    Tree t = make_tree(WS_POPUP);
    windows.log.clear();
    printed(t.top, GetParam().flags);
    EXPECT_EQ(windows.sequence(t.top, {WM_ERASEBKGND, WM_PRINTCLIENT}), GetParam().top_gets);
    EXPECT_EQ(windows.of(WM_PRINT, t.under).size(), GetParam().children_print ? 1u : 0u);
    EXPECT_EQ(windows.of(WM_PRINT, t.inner).size(), GetParam().children_print ? 1u : 0u);
    EXPECT_TRUE(windows.of(WM_PRINT, t.gone).empty()) << "a hidden child was printed";
}

INSTANTIATE_TEST_SUITE_P(
    Flags, UserPrintFlags,
    ::testing::Values(FlagsCase{"Everything", everything, {WM_ERASEBKGND, WM_PRINTCLIENT}, true},
                      FlagsCase{"ClientOnly", PRF_CLIENT, {WM_PRINTCLIENT}, false},
                      FlagsCase{"EraseOnly", PRF_ERASEBKGND, {WM_ERASEBKGND}, false},
                      FlagsCase{"ChildrenOnly", PRF_CHILDREN, {}, true},
                      FlagsCase{"CheckVisibleOnAHiddenWindow", everything | PRF_CHECKVISIBLE, {}, false}),
    [](const ::testing::TestParamInfo<FlagsCase>& info) { return std::string(info.param.name); });

// Printing draws into the DC it is given and nowhere else: the window's own pixels, its update
// area and what the desktop is shown stay as they were.
TEST_F(UserPrint, PrintingLeavesTheWindowsOwnPaintingAlone) {
    Tree t = make_tree(WS_POPUP | WS_VISIBLE);
    settle();
    RECT part{2, 2, 8, 8};
    InvalidateRect(t.top, &part, FALSE);
    Picture before = surface_picture(t.top);
    printed(t.top);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(t.top, &update, FALSE));
    EXPECT_EQ(update, part);
    EXPECT_TRUE(surface_picture(t.top) == before) << "printing drew on the surface";
    EXPECT_TRUE(machine::Rect{} == win16::surface_of(t.top)->dirty()) << "printing marked the surface changed";
}

// A child's paint that moves the DC's origin and clips further works from the origin the print
// gave it, and the print's own state comes back after each child.
TEST_F(UserPrint, EachChildStartsFromItsOwnPlace) {
    Tree t = make_tree(WS_POPUP);
    windows.on(t.under, [](HWND, UINT m, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PRINTCLIENT) return std::nullopt;
        HDC dc = HDC{wparam};
        SaveDC(dc);
        OffsetViewportOrg(dc, 2, 3);
        IntersectClipRect(dc, 0, 0, 1, 1);
        SetPixel(dc, 0, 0, RGB(255, 255, 255));
        SetPixel(dc, 1, 0, RGB(255, 255, 255));  // clipped away
        RestoreDC(dc, -1);
        return 0;
    });
    Picture p = printed(t.top);
    auto at = [&](int x, int y) { return p[std::size_t(y) * 60 + std::size_t(x)]; };
    EXPECT_EQ(at(12, 8), 0xFFFFFFu) << "not at the child's place";
    EXPECT_EQ(at(13, 8), top_colour) << "the child's clip did not hold";
    EXPECT_EQ(at(30, 12), mark) << "the next child did not start from its own place";
    EXPECT_EQ(at(31, 13), over_colour);
}

}  // namespace
