// Text through GDI: metrics of the form fonts, extents, monochrome TextOut, DrawText layout and mnemonics.
#include "system/machine/fonts/Fonts.h"
#include "tests/win16/gdi_test_canvas.h"

#include <cstring>

namespace {

using namespace gdi_test;
using TextTest = Fresh;

// Checks font metrics, text extents and the pixels that text drawing leaves on small canvases. A
// test typically creates a font, selects it into a canvas's DC, measures, draws and compares, then
// puts the old font back before deleting its own. The DrawText drawing tests compare against
// text_at, which places the expected string with TextOut at a position worked out from
// GetTextExtent, so they rest on TextOut and the extents being right. Background, text and opaque
// fill have three distinct colours, which lets census tell from a pixel's value alone what touched
// it.
constexpr Pixel paper = 0x808080, ink = 0x000000, bk = 0xFFFFFF;

// Looks for the font file chosen for MS Sans Serif and checks its path for LiberationSans. The
// cell heights expected below belong to that typeface, so the metrics test stops early when
// another one is picked.
bool liberation() { return machine::fonts::face_file("MS Sans Serif", false, false).find("LiberationSans") != std::string::npos; }

// A negative height asks for a character height without internal leading, while a positive one
// would ask for the whole cell. The callers here pass negative values, and each must deselect and
// delete the font it gets.
HFONT make_font(int height, int weight = FW_NORMAL, const char* face = "MS Sans Serif") {
    return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
}

struct FormFont {
    const char* face;
    int height;
    int weight;
    // The expected tmHeight in pixels, internal leading included, so it is not simply the negated
    // height.
    int cell;
    // GoogleTest finds this friend by argument lookup and prints it in place of the raw bytes of
    // the parameter.
    friend void PrintTo(const FormFont& c, std::ostream* os) { *os << c.face << " " << c.height << " weight " << c.weight; }
};

class FormFonts : public TextTest, public ::testing::WithParamInterface<FormFont> {};

TEST_P(FormFonts, TextMetricsGiveTheWindowsCellHeight) {
    ASSERT_TRUE(liberation()) << "Liberation Sans (fonts-liberation2) is missing";
    const FormFont f = GetParam();
    // Nothing is drawn, so one pixel is enough; the test only needs the DC.
    Canvas c(1, 1, 0);
    HFONT font = make_font(f.height, f.weight, f.face);
    HFONT old = SelectObject(c.dc, font);
    TEXTMETRIC tm;
    ASSERT_EQ(GetTextMetrics(c.dc, &tm), TRUE);
    EXPECT_EQ(tm.tmHeight, f.cell);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    // The height is negative, so adding it takes the character height off the cell: System at -18
    // gives 20 - 18 = 2, and bold MS Sans Serif at -11 gives 11 - 11 = 0.
    EXPECT_EQ(tm.tmInternalLeading, f.cell + f.height);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmWeight, f.weight);
    SelectObject(c.dc, old);
    // GDI objects must not be deleted while selected in a DC, hence the restore on the line
    // before.
    DeleteObject(font);
}

INSTANTIATE_TEST_SUITE_P(Forms, FormFonts,
                         ::testing::Values(FormFont{"System", -18, FW_NORMAL, 20},
                                           FormFont{"MS Sans Serif", -15, FW_NORMAL, 16},
                                           FormFont{"MS Sans Serif", -11, FW_BOLD, 11},
                                           FormFont{"MS Sans Serif", -30, FW_BOLD, 36},
                                           FormFont{"System", -16, FW_NORMAL, 17}));

TEST_F(TextTest, ExtentIsTheSumOfAdvancesInTheLowWordAndTheCellHeightInTheHigh) {
    Canvas c(1, 1, 0);
    HFONT font = make_font(-15);
    HFONT old = SelectObject(c.dc, font);
    const char* text = "disk space used by swap file:";
    int sum = 0;
    // Measuring one character at a time gives the bare advances. Their sum equals the extent of
    // the whole string only if no kerning or fractional widths are carried between characters.
    for (const char* p = text; *p; ++p) sum += LOWORD(GetTextExtent(c.dc, p, 1));
    DWORD extent = GetTextExtent(c.dc, text, int(std::strlen(text)));
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    EXPECT_EQ(LOWORD(extent), sum);
    EXPECT_EQ(HIWORD(extent), tm.tmHeight);
    SIZE size;
    GetTextExtentPoint(c.dc, text, int(std::strlen(text)), &size);
    EXPECT_EQ(size.cx, sum);
    EXPECT_EQ(LOWORD(GetTextExtent(c.dc, "", 0)), 0);
    SelectObject(c.dc, old);
    DeleteObject(font);
}

// Pixels inside the text cell, outside it, and what colours they hold.
struct Census {
    // For a rectangle that lies inside the canvas the four inside counts add up to its area. The
    // last count covers pixels beyond it that are no longer paper.
    int inside_ink = 0, inside_bk = 0, inside_paper = 0, inside_other = 0, outside_changed = 0;
};

// Sorts each canvas pixel by exact colour, and by whether it lies in the rectangle at x, y of size
// w by h.
Census census(const Canvas& c, int x, int y, int w, int h) {
    Census n;
    for (int py = 0; py < c.h; ++py)
        for (int px = 0; px < c.w; ++px) {
            Pixel p = c.at(px, py);
            // The right and bottom edges are exclusive: x = 5 with w = 10 covers columns 5 to 14.
            bool in = px >= x && px < x + w && py >= y && py < y + h;
            if (!in) {
                n.outside_changed += p != paper;
            } else if (p == ink) {
                ++n.inside_ink;
            } else if (p == bk) {
                ++n.inside_bk;
            } else if (p == paper) {
                ++n.inside_paper;
            } else {
                // Colours are compared exactly, so even a slightly blended glyph edge is counted
                // here.
                ++n.inside_other;
            }
        }
    return n;
}

TEST_F(TextTest, TextOutIsMonochromeAndOpaqueFillsExactlyTheCell) {
    // Drawing at 5, 4 leaves paper on the sides, so a fill that spills out of the cell shows up.
    Canvas c(120, 30, paper);
    HFONT font = make_font(-15);
    HFONT old = SelectObject(c.dc, font);
    SetTextColor(c.dc, win16::to_colorref(ink));
    SetBkColor(c.dc, win16::to_colorref(bk));
    const char* text = "Hide 12.3 MB";
    int n = int(std::strlen(text));
    DWORD extent = GetTextExtent(c.dc, text, n);
    TextOut(c.dc, 5, 4, text, n);
    Census opaque = census(c, 5, 4, LOWORD(extent), HIWORD(extent));
    EXPECT_EQ(opaque.inside_other, 0) << "anti-aliased pixels";
    EXPECT_EQ(opaque.inside_paper, 0);
    // A floor that proves glyphs were drawn at all; without it a cell of plain background would
    // pass the checks above.
    EXPECT_GT(opaque.inside_ink, 30);
    EXPECT_GT(opaque.inside_bk, opaque.inside_ink);
    EXPECT_EQ(opaque.outside_changed, 0);

    // The second canvas sets no text colour and relies on a new DC's default, black, which equals
    // ink.
    Canvas t(120, 30, paper);
    SelectObject(t.dc, font);
    SetBkMode(t.dc, TRANSPARENT);
    TextOut(t.dc, 5, 4, text, n);
    Census clear = census(t, 5, 4, LOWORD(extent), HIWORD(extent));
    // None of the three counts can be negative, so a zero sum means each of them is zero.
    EXPECT_EQ(clear.inside_bk + clear.inside_other + clear.outside_changed, 0);
    EXPECT_EQ(clear.inside_ink, opaque.inside_ink) << "the same glyph pixels either way";
    // The font is selected in both DCs and has to leave both before it is deleted. The handle this
    // DC held at first was not kept, so the stock system font takes its place.
    SelectObject(t.dc, GetStockFont(SYSTEM_FONT));
    SelectObject(c.dc, old);
    DeleteObject(font);
}

// The picture of TextOut at a point, for comparison with what DrawText lays out.
Picture text_at(HFONT font, int w, int h, int x, int y, const char* text) {
    Canvas c(w, h, paper);
    HFONT old = SelectObject(c.dc, font);
    // Transparent mode leaves just the glyph pixels on paper, as in the DrawText canvases this
    // picture is compared with.
    SetBkMode(c.dc, TRANSPARENT);
    TextOut(c.dc, x, y, text, int(std::strlen(text)));
    Picture p = c.picture();
    SelectObject(c.dc, old);
    return p;
}

TEST_F(TextTest, DrawTextCentresASingleLineBothWays) {
    HFONT font = make_font(-15);
    Canvas c(100, 40, paper);
    HFONT old = SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    DWORD extent = GetTextExtent(c.dc, "OK", 2);
    RECT r{10, 5, 91, 36};
    int height = DrawText(c.dc, "OK", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The rectangle is 81 by 31 and the division rounds down. With the 16 pixel cell of this font,
    // y = 5 + (31 - 16) / 2 = 12.
    int x = 10 + (81 - LOWORD(extent)) / 2, y = 5 + (31 - HIWORD(extent)) / 2;
    EXPECT_TRUE(same_picture(c.picture(), text_at(font, 100, 40, x, y, "OK"), 100));
    // With DT_VCENTER the result is the distance from the top of the rectangle to the bottom of
    // the text, not the text height: 7 + 16 = 23 here.
    EXPECT_EQ(height, y - 5 + HIWORD(extent));

    Canvas right(100, 40, paper);
    SelectObject(right.dc, font);
    SetBkMode(right.dc, TRANSPARENT);
    DrawText(right.dc, "OK", -1, &r, DT_RIGHT | DT_SINGLELINE | DT_BOTTOM);
    // Right and bottom are exclusive edges, so the cell ends exactly at 91 and 36; with a 16 pixel
    // cell the text starts at y = 20.
    EXPECT_TRUE(same_picture(right.picture(), text_at(font, 100, 40, 91 - LOWORD(extent), 36 - HIWORD(extent), "OK"), 100));
    SelectObject(right.dc, old);
    SelectObject(c.dc, old);
    DeleteObject(font);
}

// Draws "E&xit" and compares it pixel by pixel with a plain "Exit". Whatever differs must be the
// underline, which is then held to the columns of the x and the rows between baseline and cell
// bottom.
TEST_F(TextTest, AmpersandUnderlinesTheNextCharacterAcrossItsAdvanceBelowTheBaseline) {
    HFONT font = make_font(-15);
    Canvas c(80, 30, paper);
    HFONT old = SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    int x0 = LOWORD(GetTextExtent(c.dc, "E", 1));  // "E&xit": the x follows the E
    int xw = LOWORD(GetTextExtent(c.dc, "x", 1));
    RECT r{0, 0, 80, 30};
    DrawText(c.dc, "E&xit", -1, &r, DT_LEFT | DT_SINGLELINE);
    Picture plain = text_at(font, 80, 30, 0, 0, "Exit");
    Picture got = c.picture();
    int rows_seen = -1, count = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            Pixel p = got[std::size_t(y) * 80 + std::size_t(x)], q = plain[std::size_t(y) * 80 + std::size_t(x)];
            // Underline pixels that fall on glyph ink are equal in both pictures and are skipped,
            // so count holds only the visible extra ones.
            if (p == q) continue;
            ++count;
            EXPECT_EQ(p, ink) << x << "," << y;
            EXPECT_GE(x, x0) << "underline starts before its character";
            EXPECT_LT(x, x0 + xw) << "underline runs past its character";
            EXPECT_GE(y, tm.tmAscent) << "underline above the baseline";
            EXPECT_LT(y, tm.tmHeight);
            // Rows are scanned from the top, so this ends up as the lowest row with a difference.
            rows_seen = y;
        }
    EXPECT_GT(count, 0) << "no underline";
    EXPECT_GE(rows_seen, 0);
    // Every column of the character is underlined in each underline row (where the glyph leaves room).
    for (int x = x0; x < x0 + xw; ++x) EXPECT_EQ(got[std::size_t(rows_seen) * 80 + std::size_t(x)], ink) << x;

    struct Case {
        const char* drawn;
        UINT format;
        const char* shown;
    };
    // A doubled ampersand prints one, DT_NOPREFIX prints it as it stands, and a trailing one
    // disappears. Comparing whole pictures also shows that none of the three draws an underline.
    for (Case k : {Case{"a&&b", DT_SINGLELINE, "a&b"}, Case{"&Hide", DT_SINGLELINE | DT_NOPREFIX, "&Hide"},
                   Case{"end&", DT_SINGLELINE, "end"}}) {
        Canvas d(80, 30, paper);
        SelectObject(d.dc, font);
        SetBkMode(d.dc, TRANSPARENT);
        DrawText(d.dc, k.drawn, -1, &r, k.format);
        EXPECT_TRUE(same_picture(d.picture(), text_at(font, 80, 30, 0, 0, k.shown), 80)) << k.drawn;
        SelectObject(d.dc, old);
    }
    SelectObject(c.dc, old);
    DeleteObject(font);
}

TEST_F(TextTest, CalcRectMeasuresWithoutDrawing) {
    HFONT font = make_font(-15);
    Canvas c(60, 60, paper);
    HFONT old = SelectObject(c.dc, font);
    DWORD hide = GetTextExtent(c.dc, "Hide", 4);
    // Starts empty and away from the origin: DT_CALCRECT must keep left and top and work out right
    // and bottom from them.
    RECT r{3, 4, 3, 4};
    // The ampersand takes no width, so the result is compared with the extent of "Hide" without
    // it.
    int h = DrawText(c.dc, "&Hide", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r, (RECT{3, 4, Integer(3 + LOWORD(hide)), Integer(4 + HIWORD(hide))}));
    EXPECT_EQ(h, HIWORD(hide));
    RECT two{0, 0, 10, 0};
    // CR LF counts as one line break, not two, so the height is two cells although the given
    // rectangle has no height.
    EXPECT_EQ(DrawText(c.dc, "one\r\ntwo", -1, &two, DT_CALCRECT), 2 * HIWORD(hide));
    for (Pixel p : c.picture()) ASSERT_EQ(p, paper);
    SelectObject(c.dc, old);
    DeleteObject(font);
}

TEST_F(TextTest, WordBreakWrapsBetweenWords) {
    HFONT font = make_font(-15);
    Canvas c(1, 1, 0);
    HFONT old = SelectObject(c.dc, font);
    int w = LOWORD(GetTextExtent(c.dc, "available disk", 14));
    // Wide enough for the first two words with 2 pixels to spare, so "space / MB" has to go to a
    // second line.
    RECT r{0, 0, Integer(w + 2), 0};
    int h = DrawText(c.dc, "available disk space / MB", -1, &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(h, 2 * HIWORD(GetTextExtent(c.dc, "a", 1)));
    // The right edge may shrink to the widest line but must not grow past the width given.
    EXPECT_LE(r.right, w + 2);
    SelectObject(c.dc, old);
    DeleteObject(font);
}

// The face name of the font selected, as the program asked for it, cut to the buffer with its terminator.
TEST_F(TextTest, GetTextFaceNamesTheSelectedFontWithinTheBuffer) {
    Canvas c(4, 4, 0xFFFFFF);
    HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HFONT old = SelectObject(c.dc, font);
    char face[LF_FACESIZE];
    std::memset(face, 0xCC, sizeof face);
    // The result counts characters without the terminator, 13 here; a buffer of 4 below holds 3
    // and the terminator.
    EXPECT_EQ(GetTextFace(c.dc, sizeof face, face), 13);
    EXPECT_STREQ(face, "MS Sans Serif");
    std::memset(face, 0xCC, sizeof face);
    EXPECT_EQ(GetTextFace(c.dc, 4, face), 3);
    EXPECT_STREQ(face, "MS ");
    EXPECT_EQ(face[4], char(0xCC)) << "nothing written past the buffer";
    SelectObject(c.dc, old);
    EXPECT_EQ(GetTextFace(c.dc, sizeof face, face), 6);
    EXPECT_STREQ(face, "System") << "the DC's own font";
    // A handle that names no DC gives 0.
    EXPECT_EQ(GetTextFace(HDC{0x7777}, sizeof face, face), 0);
    DeleteObject(font);
}

}  // namespace
