// BitBlt, StretchBlt and PatBlt: raster operations, scaling, clipping and mono/colour conversion.
#include "system/machine/Surface.h"
#include "system/win16/GdiDcFactory.h"
#include "tests/win16/gdi_test_canvas.h"

namespace {

using namespace gdi_test;
using BlitTest = Fresh;

// The red bytes 0F, 3C and 55 already hold all eight combinations of a source, destination and
// pattern bit, so a mistake in any row of an operation's truth table changes the result.
constexpr Pixel S = 0x0FF05A, D = 0x3C33C6, P = 0x55AA0F;  // mixed bits in every channel

// want computes the expected pixel from pattern, source and destination. It is a plain function
// pointer, so the lambdas in the table must not capture anything.
struct RopCase {
    const char* name;
    DWORD rop;
    Pixel (*want)(Pixel p, Pixel s, Pixel d);
    friend void PrintTo(const RopCase& c, std::ostream* os) { *os << c.name; }
};

class Rop : public BlitTest, public ::testing::WithParamInterface<RopCase> {};

TEST_P(Rop, CombinesPatternSourceAndDestinationBitByBit) {
    const RopCase c = GetParam();
    Canvas src(2, 2, S), dst(2, 2, D);
    // A COLORREF keeps red in its low byte and a Pixel keeps it in the high one, so P, 0x55AA0F,
    // has to be converted to 0x0FAA55.
    HBRUSH brush = CreateSolidBrush(win16::to_colorref(P));
    HBRUSH old = SelectObject(dst.dc, brush);
    ASSERT_EQ(BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, c.rop), TRUE);
    // Complements also set the bits above the colour: ~S is 0xFFF00FA5 and must be cut to 0xF00FA5
    // before comparing.
    Pixel want = c.want(P, S, D) & 0xFFFFFF;
    EXPECT_EQ(dst.at(1, 1), want) << c.name << ": got " << std::hex << dst.at(1, 1) << ", want " << want;
    // The old brush goes back first, because a brush should not be deleted while a DC still has it
    // selected.
    SelectObject(dst.dc, old);
    DeleteObject(brush);
}

// The last argument turns each operation's name into the test's name, so the names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    All, Rop,
    ::testing::Values(RopCase{"SRCCOPY", SRCCOPY, [](Pixel, Pixel s, Pixel) { return s; }},
                      RopCase{"SRCPAINT", SRCPAINT, [](Pixel, Pixel s, Pixel d) { return s | d; }},
                      RopCase{"SRCAND", SRCAND, [](Pixel, Pixel s, Pixel d) { return s & d; }},
                      RopCase{"SRCINVERT", SRCINVERT, [](Pixel, Pixel s, Pixel d) { return s ^ d; }},
                      RopCase{"SRCERASE", SRCERASE, [](Pixel, Pixel s, Pixel d) { return s & ~d; }},
                      RopCase{"NOTSRCCOPY", NOTSRCCOPY, [](Pixel, Pixel s, Pixel) { return ~s; }},
                      RopCase{"NOTSRCERASE", NOTSRCERASE, [](Pixel, Pixel s, Pixel d) { return ~(s | d); }},
                      RopCase{"MERGECOPY", MERGECOPY, [](Pixel p, Pixel s, Pixel) { return p & s; }},
                      RopCase{"MERGEPAINT", MERGEPAINT, [](Pixel, Pixel s, Pixel d) { return ~s | d; }},
                      RopCase{"PATCOPY", PATCOPY, [](Pixel p, Pixel, Pixel) { return p; }},
                      RopCase{"PATINVERT", PATINVERT, [](Pixel p, Pixel, Pixel d) { return p ^ d; }},
                      RopCase{"PATPAINT", PATPAINT, [](Pixel p, Pixel s, Pixel d) { return p | ~s | d; }},
                      RopCase{"DSTINVERT", DSTINVERT, [](Pixel, Pixel, Pixel d) { return ~d; }},
                      RopCase{"BLACKNESS", BLACKNESS, [](Pixel, Pixel, Pixel) { return Pixel(0); }},
                      RopCase{"WHITENESS", WHITENESS, [](Pixel, Pixel, Pixel) { return Pixel(0xFFFFFF); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A strip of 4 frames of 3 x 2, each pixel telling its own column and row.
Pixel strip_pixel(int x, int y) { return Pixel(0x100000 * (x + 1) + 0x100 * (y + 1)); }

TEST_F(BlitTest, OneFrameOfAStripCopiesAtItsOwnSize) {
    Canvas strip(12, 2, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 12; ++x) SetPixel(strip.dc, x, y, win16::to_colorref(strip_pixel(x, y)));
    Canvas dst(5, 4, 0xCCCCCC);
    // Frame 2 begins at column 2 * 3 = 6, so destination (1, 1) must show strip pixel (6, 0),
    // 0x700100. The border around the 3 x 2 area keeps its grey.
    StretchBlt(dst.dc, 1, 1, 3, 2, strip.dc, 2 * 3, 0, 3, 2, SRCCOPY);
    EXPECT_TRUE(same_picture(dst.picture(), draw(5, 4, [](int x, int y) {
        return (x >= 1 && x < 4 && y >= 1 && y < 3) ? strip_pixel(6 + x - 1, y - 1) : 0xCCCCCC;
    }), 5));
}

struct StretchCase {
    int dw, dh;  // destination extent for a 4 x 2 source; negative mirrors
    friend void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.dw << " x " << c.dh; }
};

class Stretch : public BlitTest, public ::testing::WithParamInterface<StretchCase> {};

// Nearest neighbour: destination pixel i takes source pixel floor(i * source / destination).
TEST_P(Stretch, RepeatsOrDropsWholePixels) {
    const StretchCase c = GetParam();
    Canvas src(4, 2, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) SetPixel(src.dc, x, y, win16::to_colorref(strip_pixel(x, y)));
    int w = std::abs(c.dw), h = std::abs(c.dh);
    Canvas dst(w, h, 0);
    // This mode drops surplus rows and columns when shrinking, instead of combining them, which
    // the 2 x 1 case depends on.
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    // A negative extent runs back from its starting point, so it starts at the far edge: -4 from x
    // = 4 covers columns 3 down to 0.
    int x0 = c.dw < 0 ? w : 0, y0 = c.dh < 0 ? h : 0;
    StretchBlt(dst.dc, x0, y0, c.dw, c.dh, src.dc, 0, 0, 4, 2, SRCCOPY);
    EXPECT_TRUE(same_picture(dst.picture(), draw(w, h, [&](int x, int y) {
        // Integer division gives the floor. For 6 columns the source columns are 0, 0, 1, 2, 2, 3,
        // and for 5 rows the source rows are 0, 0, 0, 1, 1.
        int sx = x * 4 / w, sy = y * 2 / h;
        // Mirroring is applied to the scaled index, so with a height of -4 the source rows read 1,
        // 1, 0, 0.
        if (c.dw < 0) sx = 3 - sx;
        if (c.dh < 0) sy = 1 - sy;
        return strip_pixel(sx, sy);
    }), w));
}

INSTANTIATE_TEST_SUITE_P(Scales, Stretch,
                         ::testing::Values(StretchCase{8, 4}, StretchCase{12, 2}, StretchCase{2, 1},
                                           StretchCase{6, 5}, StretchCase{-4, 2}, StretchCase{8, -4}));

TEST_F(BlitTest, WindowDcBlitLandsAtTheOriginAndStopsAtTheClip) {
    Canvas src(6, 6, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) SetPixel(src.dc, x, y, win16::to_colorref(strip_pixel(x, y)));
    machine::Surface surface(20, 20, 0x777777);
    // Clears whatever was marked so far, so that the check at the end sees the blit alone.
    surface.take_dirty();
    // The target is the surface, the origin (5, 4) and a clip in surface coordinates, columns 6 to
    // 8 and rows 5 to 19.
    HDC dc = win16::create_window_dc(HWND{0x55}, {&surface, {5, 4}, {6, 5, 9, 20}});
    BitBlt(dc, -1, -1, 6, 6, src.dc, 0, 0, SRCCOPY);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // logical (lx, ly) = surface - origin; it shows source (lx + 1, ly + 1).
            int lx = x - 5, ly = y - 4;
            bool in = x >= 6 && x < 9 && y >= 5 && lx >= -1 && lx < 5 && ly >= -1 && ly < 5;
            ASSERT_EQ(surface.at(x, y), in ? strip_pixel(lx + 1, ly + 1) : 0x777777u) << x << "," << y;
        }
    // The blit covers columns 4 to 9 and rows 3 to 8 of the surface. Cut by the clip, that leaves
    // columns 6 to 8 and rows 5 to 8, and the marked rectangle must be no larger.
    EXPECT_EQ(surface.take_dirty(), (machine::Rect{6, 5, 9, 9}));
    win16::delete_window_dc(dc);
}

// The next frame of an animation over the one before: the surface is told only of the pixels
// that changed, at one size and stretched, so the host is sent the changed rectangle alone.
TEST_F(BlitTest, AFrameOverTheOneBeforeMarksOnlyWhatChanged) {
    // Two 4 x 4 frames lie side by side; the second starts at column 4 and differs at its own (2,
    // 1).
    Canvas frames(8, 4, 0x204060);
    SetPixel(frames.dc, 4 + 2, 1, win16::to_colorref(0xFF0000));  // the second frame differs in one pixel
    // Width 4 copies at the frame's own size and 8 doubles it, each on a new surface so that no
    // marks carry over.
    for (int w : {4, 8}) {
        machine::Surface surface(20, 20, 0x777777);
        surface.take_dirty();
        HDC dc = win16::create_window_dc(HWND{0x55}, {&surface, {3, 2}, {0, 0, 20, 20}});
        StretchBlt(dc, 0, 0, w, w, frames.dc, 0, 0, 4, 4, SRCCOPY);
        EXPECT_EQ(surface.take_dirty(), (machine::Rect{3, 2, 3 + w, 2 + w})) << w;
        StretchBlt(dc, 0, 0, w, w, frames.dc, 0, 0, 4, 4, SRCCOPY);
        EXPECT_TRUE(surface.take_dirty().empty()) << "the same frame again changes nothing";
        StretchBlt(dc, 0, 0, w, w, frames.dc, 4, 0, 4, 4, SRCCOPY);
        const int k = w / 4;  // destination pixels per source pixel
        // The changed pixel grows to k x k: the rectangle is 5, 3, 6, 4 at width 4 and 7, 4, 9, 6
        // at width 8.
        EXPECT_EQ(surface.take_dirty(), (machine::Rect{3 + 2 * k, 2 + k, 3 + 3 * k, 2 + 2 * k})) << w;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const int lx = x - 3, ly = y - 2;
                const bool in = lx >= 0 && lx < w && ly >= 0 && ly < w;
                const bool red = in && lx / k == 2 && ly / k == 1;
                ASSERT_EQ(surface.at(x, y), red ? 0xFF0000u : in ? 0x204060u : 0x777777u) << w << ": " << x << "," << y;
            }
        win16::delete_window_dc(dc);
    }
}

TEST_F(BlitTest, SourceBeyondItsBitmapLeavesTheDestinationAlone) {
    Canvas src(2, 2, 0x00FF00), dst(4, 4, 0x111111);
    // Source (-1, -1) falls on destination (0, 0), so the two real source columns and rows land at
    // 1 and 2. The pixels around them have no source and must keep their colour.
    BitBlt(dst.dc, 0, 0, 4, 4, src.dc, -1, -1, SRCCOPY);
    EXPECT_TRUE(same_picture(dst.picture(), draw(4, 4, [](int x, int y) {
        return (x >= 1 && x < 3 && y >= 1 && y < 3) ? 0x00FF00u : 0x111111u;
    }), 4));
}

TEST_F(BlitTest, OverlappingCopyWithinOneBitmapReadsBeforeItWrites) {
    Canvas c(6, 1, 0);
    for (int x = 0; x < 6; ++x) SetPixel(c.dc, x, 0, win16::to_colorref(strip_pixel(x, 0)));
    // Every pixel takes its left neighbour's old value. Copying in place from left to right would
    // spread column 0 over the whole row.
    BitBlt(c.dc, 1, 0, 5, 1, c.dc, 0, 0, SRCCOPY);
    EXPECT_TRUE(same_picture(c.picture(), draw(6, 1, [](int x, int) { return strip_pixel(x == 0 ? 0 : x - 1, 0); }), 6));
}

TEST_F(BlitTest, MonochromeSourceTakesTheDestinationsTextAndBackgroundColours) {
    // Rows of a bitmap given to CreateBitmap are padded to 16 bits, hence the second byte for four
    // pixels.
    const BYTE bits[] = {0xA0, 0x00};  // 1 0 1 0 in one word-aligned row
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
    HDC mdc = CreateCompatibleDC(HDC{});
    HBITMAP old = SelectObject(mdc, mono);
    Canvas dst(4, 1, 0);
    // Set bits take the background colour and clear bits the text colour, so 1 0 1 0 becomes blue,
    // red, blue, red.
    SetTextColor(dst.dc, RGB(255, 0, 0));
    SetBkColor(dst.dc, RGB(0, 0, 255));
    BitBlt(dst.dc, 0, 0, 4, 1, mdc, 0, 0, SRCCOPY);
    EXPECT_TRUE(same_picture(dst.picture(), draw(4, 1, [](int x, int) { return x % 2 == 0 ? 0x0000FFu : 0xFF0000u; }), 4));

    // And back: colour equal to the source's background becomes white, anything else black.
    SetBkColor(dst.dc, RGB(0, 0, 255));
    // The blue pixels at even columns match the background and turn white, which brings back the
    // original bit pattern.
    BitBlt(mdc, 0, 0, 4, 1, dst.dc, 0, 0, SRCCOPY);
    win16::BitmapPixels px = win16::bitmap_pixels(mono);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(px.at(x, 0), x % 2 == 0 ? 0xFFFFFFu : 0u) << x;
    // The bitmap is taken out of the DC before either is deleted.
    SelectObject(mdc, old);
    DeleteDC(mdc);
    DeleteObject(mono);
}

TEST_F(BlitTest, PatBltPaintsTheBrushAndInvertsWithoutASource) {
    Canvas c(4, 4, 0x00FF00);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH old = SelectObject(c.dc, brush);
    PatBlt(c.dc, 1, 1, 2, 2, PATCOPY);
    // Inverting the green 0x00FF00 gives 0xFF00FF. Row 0 lies above the painted square, so the two
    // calls do not overlap.
    PatBlt(c.dc, 3, 0, -2, 1, DSTINVERT);  // negative extent: columns 1 and 2
    EXPECT_TRUE(same_picture(c.picture(), draw(4, 4, [](int x, int y) {
        if (y == 0 && (x == 1 || x == 2)) return 0xFF00FFu;
        return (x >= 1 && x < 3 && y >= 1 && y < 3) ? 0xFF0000u : 0x00FF00u;
    }), 4));
    // PATCOPY and DSTINVERT above need no source, while SRCCOPY does, so a null source DC must
    // make the call fail.
    EXPECT_EQ(BitBlt(c.dc, 0, 0, 1, 1, HDC{}, 0, 0, SRCCOPY), FALSE) << "a source operation without a source";
    SelectObject(c.dc, old);
    DeleteObject(brush);
}

}  // namespace
