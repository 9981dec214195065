// Lines, rectangles, fills and pens: pixels against pictures drawn from the device's rules.
#include "system/machine/Surface.h"
#include "system/win16/GdiDcFactory.h"
#include "tests/win16/gdi_test_canvas.h"

#include <cmath>

namespace {

using namespace gdi_test;

constexpr Pixel white = 0xFFFFFF, red = 0xFF0000, blue = 0x0000FF, gray = 0x808080, face = 0xC0C0C0;
constexpr COLORREF red_ref = RGB(255, 0, 0), blue_ref = RGB(0, 0, 255);

using DrawTest = Fresh;

class ThinPen : public DrawTest, public ::testing::WithParamInterface<int> {};

TEST_P(ThinPen, RectangleCoversLeftToRightMinusOneWithTheOutlineAndFillsInside) {
    Canvas c(12, 10, white);
    HPEN pen = CreatePen(PS_SOLID, GetParam(), red_ref);
    HBRUSH brush = CreateSolidBrush(blue_ref);
    HPEN old_pen = SelectObject(c.dc, pen);
    HBRUSH old_brush = SelectObject(c.dc, brush);
    Rectangle(c.dc, 2, 3, 9, 8);
    EXPECT_TRUE(same_picture(c.picture(), draw(12, 10, [](int x, int y) {
        if (x < 2 || x > 8 || y < 3 || y > 7) return white;
        return (x == 2 || x == 8 || y == 3 || y == 7) ? red : blue;
    }), 12));
    SelectObject(c.dc, old_pen);
    SelectObject(c.dc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
}

INSTANTIATE_TEST_SUITE_P(Widths0And1, ThinPen, ::testing::Values(0, 1));

TEST_F(DrawTest, NullPenFillsOnePixelLessAndNullBrushLeavesTheInside) {
    Canvas c(10, 10, white);
    SelectObject(c.dc, GetStockPen(NULL_PEN));
    HBRUSH brush = CreateSolidBrush(blue_ref);
    HBRUSH old = SelectObject(c.dc, brush);
    Rectangle(c.dc, 1, 1, 6, 5);
    EXPECT_TRUE(same_picture(c.picture(), draw(10, 10, [](int x, int y) {
        return (x >= 1 && x < 5 && y >= 1 && y < 4) ? blue : white;
    }), 10));

    Canvas d(10, 10, white);
    SelectObject(d.dc, GetStockBrush(NULL_BRUSH));
    Rectangle(d.dc, 1, 1, 6, 5);  // black stock pen
    EXPECT_TRUE(same_picture(d.picture(), draw(10, 10, [](int x, int y) {
        bool edge = (x == 1 || x == 5) && y >= 1 && y <= 4;
        edge = edge || ((y == 1 || y == 4) && x >= 1 && x <= 5);
        return edge ? 0u : white;
    }), 10));
    SelectObject(c.dc, old);
    DeleteObject(brush);
}

struct LineCase {
    int x0, y0, x1, y1;
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1; }
};

class ThinLine : public DrawTest, public ::testing::WithParamInterface<LineCase> {};

// The end point is left out, one pixel per step along the major axis, each pixel within half a
// pixel of the ideal line.
TEST_P(ThinLine, LineToStopsBeforeItsEndAndFollowsTheIdealLine) {
    const LineCase l = GetParam();
    Canvas c(24, 24, white);
    MoveTo(c.dc, l.x0, l.y0);
    LineTo(c.dc, l.x1, l.y1);
    int dx = l.x1 - l.x0, dy = l.y1 - l.y0;
    int steps = std::max(std::abs(dx), std::abs(dy));
    int drawn = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            if (c.at(x, y) == white) continue;
            ++drawn;
            EXPECT_FALSE(x == l.x1 && y == l.y1) << "end point drawn";
            double t = std::abs(dx) >= std::abs(dy) ? double(x - l.x0) / dx : double(y - l.y0) / dy;
            EXPECT_GE(t, 0.0) << x << "," << y;
            EXPECT_LT(t, 1.0) << x << "," << y;
            double off = std::abs(dx) >= std::abs(dy) ? y - (l.y0 + t * dy) : x - (l.x0 + t * dx);
            EXPECT_LE(std::abs(off), 0.5) << "pixel " << x << "," << y << " strays " << off;
        }
    }
    EXPECT_EQ(drawn, steps);
    EXPECT_EQ(GetCurrentPosition(c.dc), DWORD(MAKELONG(Word(l.x1), Word(l.y1))));
}

INSTANTIATE_TEST_SUITE_P(Slopes, ThinLine,
                         ::testing::Values(LineCase{2, 5, 20, 5}, LineCase{20, 5, 2, 5}, LineCase{7, 2, 7, 21},
                                           LineCase{7, 21, 7, 2}, LineCase{1, 1, 15, 15}, LineCase{3, 4, 20, 11},
                                           LineCase{20, 11, 3, 4}, LineCase{5, 2, 9, 22}, LineCase{22, 1, 1, 9}));

TEST_F(DrawTest, MoveToHandsBackThePreviousPointInTwoWords) {
    Canvas c(2, 2, white);
    MoveTo(c.dc, 7, -3);
    DWORD previous = MoveTo(c.dc, 1, 1);
    EXPECT_EQ(Integer(LOWORD(previous)), 7);
    EXPECT_EQ(Integer(HIWORD(previous)), -3);
}

class WideLine : public DrawTest, public ::testing::WithParamInterface<int> {};

// A wide pen is a w x w square on every point of the thin line, (w - 1) / 2 up and left of it.
TEST_P(WideLine, EachPointOfTheLineCarriesASquareOfThePenWidth) {
    int w = GetParam();
    Canvas c(20, 20, white);
    HPEN pen = CreatePen(PS_SOLID, w, red_ref);
    HPEN old = SelectObject(c.dc, pen);
    MoveTo(c.dc, 8, 3);
    LineTo(c.dc, 8, 14);  // points y = 3..13
    int lo = (w - 1) / 2;
    EXPECT_TRUE(same_picture(c.picture(), draw(20, 20, [&](int x, int y) {
        return (x >= 8 - lo && x < 8 - lo + w && y >= 3 - lo && y < 13 - lo + w) ? red : white;
    }), 20));
    SelectObject(c.dc, old);
    DeleteObject(pen);
}

INSTANTIATE_TEST_SUITE_P(Widths, WideLine, ::testing::Values(2, 3, 4));

TEST_F(DrawTest, XorWidePenFlipsEveryCoveredPixelOnce) {
    Canvas c(20, 20, white);
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
    HPEN old = SelectObject(c.dc, pen);
    SetROP2(c.dc, R2_XORPEN);
    MoveTo(c.dc, 2, 2);
    LineTo(c.dc, 15, 9);
    int black = 0, other = 0;
    for (Pixel p : c.picture()) {
        if (p == 0) ++black;
        else if (p != white) ++other;
    }
    EXPECT_GT(black, 13 * 3 - 1);
    EXPECT_EQ(other, 0);
    // Drawing the same line again restores the picture: no pixel was flipped twice the first time.
    MoveTo(c.dc, 2, 2);
    LineTo(c.dc, 15, 9);
    EXPECT_TRUE(same_picture(c.picture(), draw(20, 20, [](int, int) { return white; }), 20));
    SelectObject(c.dc, old);
    DeleteObject(pen);
}

// The meter's frame: two-pixel edges round the control, then a one-pixel fill of everything inside
// the outer ring. What stays is the ring: top row and left column in the first colour, right column
// and bottom row in the second; the top-right corner belongs to the later right edge, the
// bottom-left to the left edge, since the bottom edge stops before its end point there.
TEST_F(DrawTest, TwoPixelFrameThenInnerFillLeavesAOnePixelRing) {
    const int W = 30, H = 12;
    Canvas c(W, H, 0x123456);
    HPEN gray_pen = CreatePen(PS_SOLID, 2, RGB(128, 128, 128));
    HPEN white_pen = CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
    HPEN face_pen = CreatePen(PS_SOLID, 0, RGB(192, 192, 192));
    HBRUSH face_brush = CreateSolidBrush(RGB(192, 192, 192));
    HPEN old_pen = SelectObject(c.dc, gray_pen);
    HBRUSH old_brush = SelectObject(c.dc, face_brush);
    MoveTo(c.dc, 0, H);
    LineTo(c.dc, 0, 0);
    LineTo(c.dc, W - 1, 0);
    SelectObject(c.dc, white_pen);
    LineTo(c.dc, W - 1, H - 1);
    LineTo(c.dc, 0, H - 1);
    SelectObject(c.dc, face_pen);
    Rectangle(c.dc, 1, 1, W - 1, H - 1);
    EXPECT_TRUE(same_picture(c.picture(), draw(W, H, [&](int x, int y) {
        if (x == W - 1) return white;
        if (x == 0) return gray;
        if (y == 0) return gray;
        if (y == H - 1) return white;
        return face;
    }), W));
    SelectObject(c.dc, old_pen);
    SelectObject(c.dc, old_brush);
    for (HPEN p : {gray_pen, white_pen, face_pen}) EXPECT_EQ(DeleteObject(p), TRUE);
    DeleteObject(face_brush);
}

TEST_F(DrawTest, FillRectAndFrameRectExcludeRightAndBottom) {
    Canvas c(10, 8, white);
    HBRUSH brush = CreateSolidBrush(blue_ref);
    RECT r{2, 1, 7, 6};
    SetROP2(c.dc, R2_XORPEN);  // FillRect copies whatever the mix mode
    FillRect(c.dc, &r, brush);
    EXPECT_TRUE(same_picture(c.picture(), draw(10, 8, [](int x, int y) {
        return (x >= 2 && x < 7 && y >= 1 && y < 6) ? blue : white;
    }), 10));
    Canvas f(10, 8, white);
    FrameRect(f.dc, &r, brush);
    EXPECT_TRUE(same_picture(f.picture(), draw(10, 8, [](int x, int y) {
        bool in = x >= 2 && x < 7 && y >= 1 && y < 6;
        bool edge = x == 2 || x == 6 || y == 1 || y == 5;
        return in && edge ? blue : white;
    }), 10));
    DeleteObject(brush);
}

TEST_F(DrawTest, DashedPenLeavesItsGapsAloneWhenTransparent) {
    Canvas c(60, 3, white);
    HPEN pen = CreatePen(PS_DASH, 1, red_ref);
    HPEN old = SelectObject(c.dc, pen);
    SetBkMode(c.dc, TRANSPARENT);
    MoveTo(c.dc, 0, 1);
    LineTo(c.dc, 60, 1);
    int on = 0, off = 0;
    bool saw_gap_after_ink = false;
    for (int x = 0; x < 60; ++x) {
        Pixel p = c.at(x, 1);
        ASSERT_TRUE(p == red || p == white) << x;
        (p == red ? on : off)++;
        if (p == white && on > 0) saw_gap_after_ink = true;
    }
    EXPECT_TRUE(saw_gap_after_ink);
    EXPECT_GT(on, off);
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, RGB(0, 0, 255));
    MoveTo(c.dc, 0, 1);
    LineTo(c.dc, 60, 1);
    for (int x = 0; x < 60; ++x) EXPECT_TRUE(c.at(x, 1) == red || c.at(x, 1) == blue) << x;
    SelectObject(c.dc, old);
    DeleteObject(pen);
}

TEST_F(DrawTest, SetPixelAndGetPixelSpeakColorrefAndRefuseOutsideTheBitmap) {
    Canvas c(4, 4, white);
    EXPECT_EQ(SetPixel(c.dc, 1, 2, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(c.at(1, 2), 0x010203u);
    EXPECT_EQ(GetPixel(c.dc, 1, 2), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(c.dc, 4, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(c.dc, -1, 0, 0), CLR_INVALID);
}

// A window DC: logical (0, 0) is the origin on the surface, and nothing outside the clip changes.
TEST_F(DrawTest, WindowDcDrawsAtItsOriginWithinItsClipAndMarksTheSurface) {
    machine::Surface surface(40, 30, 0x111111);
    surface.take_dirty();
    win16::DcTarget target{&surface, {10, 5}, {12, 7, 30, 20}};
    HDC dc = win16::create_window_dc(HWND{0x1234}, target);
    HBRUSH brush = CreateSolidBrush(blue_ref);
    RECT everything{-50, -50, 100, 100};
    FillRect(dc, &everything, brush);
    EXPECT_EQ(surface.take_dirty(), (machine::Rect{12, 7, 30, 20}));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            bool in = x >= 12 && x < 30 && y >= 7 && y < 20;
            ASSERT_EQ(surface.at(x, y), in ? blue : 0x111111u) << x << "," << y;
        }
    SetPixel(dc, 3, 4, RGB(255, 0, 0));
    EXPECT_EQ(surface.at(13, 9), red);
    EXPECT_EQ(surface.take_dirty(), (machine::Rect{13, 9, 14, 10}));
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID) << "outside the clip";
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box, (RECT{2, 2, 20, 15}));

    // The window moved: the same DC follows.
    win16::retarget_window_dc(dc, {&surface, {0, 0}, {0, 0, 40, 30}});
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    EXPECT_EQ(surface.at(0, 0), red);
    win16::delete_window_dc(dc);
    DeleteObject(brush);
    EXPECT_EQ(win16::dc_count(), 0);
    EXPECT_EQ(win16::gdi_object_count(), 0);
}

TEST_F(DrawTest, IntersectClipRectLimitsDrawingAndRestoreDcLiftsIt) {
    Canvas c(8, 8, white);
    HBRUSH brush = CreateSolidBrush(blue_ref);
    int level = SaveDC(c.dc);
    IntersectClipRect(c.dc, 2, 2, 5, 5);
    RECT all{0, 0, 8, 8};
    FillRect(c.dc, &all, brush);
    EXPECT_TRUE(same_picture(c.picture(), draw(8, 8, [](int x, int y) {
        return (x >= 2 && x < 5 && y >= 2 && y < 5) ? blue : white;
    }), 8));
    RestoreDC(c.dc, level);
    FillRect(c.dc, &all, brush);
    EXPECT_TRUE(same_picture(c.picture(), draw(8, 8, [](int, int) { return blue; }), 8));
    DeleteObject(brush);
}

// Polyline joins its points as LineTo would, each corner drawn once and the last point left out,
// and leaves the current position where it was.
TEST_F(DrawTest, PolylineDrawsEachSegmentOnceWithoutItsLastPointAndKeepsThePosition) {
    Canvas c(14, 12, white);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN old = SelectObject(c.dc, pen);
    SetROP2(c.dc, R2_XORPEN);  // a pixel drawn twice would come back white
    MoveTo(c.dc, 1, 11);
    const POINT path[] = {{2, 2}, {10, 2}, {10, 8}, {4, 8}};
    EXPECT_EQ(Polyline(c.dc, path, 4), TRUE);
    EXPECT_TRUE(same_picture(c.picture(), draw(14, 12, [](int x, int y) {
        bool on = (y == 2 && x >= 2 && x < 10) || (x == 10 && y >= 2 && y < 8) || (y == 8 && x > 4 && x <= 10);
        return on ? 0u : white;
    }), 14));
    EXPECT_EQ(GetCurrentPosition(c.dc), DWORD(MAKELONG(1, 11)));
    EXPECT_EQ(Polyline(c.dc, path, 1), FALSE) << "one point makes no line";
    EXPECT_EQ(Polyline(c.dc, nullptr, 2), FALSE);
    SelectObject(c.dc, old);
    DeleteObject(pen);
}

// InvertRect flips every bit of the pixels inside (right and bottom outside), in logical
// coordinates, whatever pen, brush or mix mode is selected; twice gives the picture back.
TEST_F(DrawTest, InvertRectFlipsTheInsideAndTwiceRestoresIt) {
    Canvas c(10, 8, 0x123456);
    SetPixel(c.dc, 3, 3, RGB(255, 0, 0));
    SetROP2(c.dc, R2_NOP);
    SetViewportOrg(c.dc, 1, 1);
    RECT r{1, 1, 5, 4};  // device 2..5 x 2..4
    EXPECT_EQ(InvertRect(c.dc, &r), TRUE);
    EXPECT_TRUE(same_picture(c.picture(), draw(10, 8, [](int x, int y) {
        Pixel p = (x == 3 && y == 3) ? red : 0x123456u;
        bool in = x >= 2 && x < 6 && y >= 2 && y < 5;
        return in ? (~p & 0xFFFFFFu) : p;
    }), 10));
    InvertRect(c.dc, &r);
    EXPECT_TRUE(same_picture(c.picture(), draw(10, 8, [](int x, int y) {
        return (x == 3 && y == 3) ? red : 0x123456u;
    }), 10));
    EXPECT_EQ(InvertRect(c.dc, nullptr), FALSE);
}

// On this true-colour device a palette-relative colour is the RGB it names, and a palette index
// is the colour of that entry in the selected palette.
TEST_F(DrawTest, PaletteColoursDrawAsTheColourTheyStandFor) {
    Canvas c(4, 1, white);
    LOGPALETTE lp;
    lp.palNumEntries = 4;
    lp.palPalEntry[2] = {0x11, 0x22, 0x33, 0};
    HPALETTE pal = CreatePalette(&lp);
    HPALETTE old = SelectPalette(c.dc, pal, FALSE);
    SetPixel(c.dc, 0, 0, PALETTEINDEX(2));
    SetPixel(c.dc, 1, 0, PALETTERGB(0x44, 0x55, 0x66));
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(2));
    RECT r{2, 0, 3, 1};
    FillRect(c.dc, &r, brush);
    EXPECT_EQ(c.at(0, 0), 0x112233u);
    EXPECT_EQ(c.at(1, 0), 0x445566u);
    EXPECT_EQ(c.at(2, 0), 0x112233u);
    EXPECT_EQ(c.at(3, 0), white);
    SelectPalette(c.dc, old, FALSE);
    DeleteObject(brush);
    DeleteObject(pal);
}

}  // namespace
