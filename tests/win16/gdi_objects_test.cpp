// GDI objects: handles, selection, deletion rules, GetObject, saved DC states and the leak counts.
#include "tests/win16/gdi_test_canvas.h"

#include <cstring>
#include <set>

namespace {

using namespace gdi_test;
using ObjectsTest = Fresh;

// Each round makes, uses and frees one object of each kind. The counts are compared with the
// starting values, so one object left behind per round would add up to 500.
TEST_F(ObjectsTest, CreatingAndDeletingEveryKindReturnsTheCountsToWhereTheyStarted) {
    int objects = win16::gdi_object_count(), dcs = win16::dc_count();
    LOGPALETTE lp;
    lp.palNumEntries = 2;
    for (int round = 0; round < 500; ++round) {
        HDC dc = CreateCompatibleDC(HDC{});
        // The width runs through 0, 1 and 2 as the rounds go on.
        HPEN pen = CreatePen(PS_SOLID, round % 3, RGB(1, 2, 3));
        HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
        HFONT font = CreateFont(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
        HBITMAP bmp = CreateCompatibleBitmap(dc, 8, 8);
        HPALETTE pal = CreatePalette(&lp);
        // Five objects, because the DC is counted apart in dc_count. Checking inside the loop
        // makes a leak from one round fail in the next.
        EXPECT_EQ(win16::gdi_object_count(), objects + 5);
        HPEN op = SelectObject(dc, pen);
        HBRUSH ob = SelectObject(dc, brush);
        HFONT of = SelectObject(dc, font);
        HBITMAP obm = SelectObject(dc, bmp);
        HPALETTE opal = SelectPalette(dc, pal, FALSE);
        Rectangle(dc, 0, 0, 8, 8);
        // The DC's original objects go back in first, so nothing made here is still selected when
        // the deletions start.
        SelectObject(dc, op), SelectObject(dc, ob), SelectObject(dc, of), SelectObject(dc, obm);
        SelectPalette(dc, opal, FALSE);
        EXPECT_EQ(DeleteDC(dc), TRUE);
        // Each typed handle goes through Word to become a plain HGDIOBJ, which lets one loop
        // delete all five kinds.
        for (HGDIOBJ o : {HGDIOBJ(Word(pen)), HGDIOBJ(Word(brush)), HGDIOBJ(Word(font)), HGDIOBJ(Word(bmp)),
                          HGDIOBJ(Word(pal))})
            ASSERT_EQ(DeleteObject(o), TRUE) << "round " << round;
    }
    EXPECT_EQ(win16::gdi_object_count(), objects);
    EXPECT_EQ(win16::dc_count(), dcs);
}

// An object counts as in use while a DC holds it. DeleteObject then returns FALSE and leaves the
// handle valid, so the caller can try again later.
TEST_F(ObjectsTest, SelectedObjectsCannotBeDeletedUntilDeselectedOrTheirDcIsGone) {
    HDC dc = CreateCompatibleDC(HDC{});
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HBITMAP bmp = CreateBitmap(4, 4, 1, 32, nullptr);
    HPEN previous = SelectObject(dc, pen);
    EXPECT_EQ(previous, GetStockPen(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, GetStockPen(WHITE_PEN)), pen) << "SelectObject hands back what it replaced";
    // The check above left the white pen selected. Without this line the pen would be free and the
    // refusal expected below would not happen.
    SelectObject(dc, pen);
    SelectObject(dc, bmp);
    EXPECT_EQ(DeleteObject(pen), FALSE);
    EXPECT_EQ(DeleteObject(bmp), FALSE);
    EXPECT_EQ(IsGdiObject(HGDIOBJ(Word(pen))), TRUE);
    // The pen and bitmap are still selected here: deleting the DC is itself enough to release
    // them.
    DeleteDC(dc);
    EXPECT_EQ(DeleteObject(pen), TRUE);
    EXPECT_EQ(DeleteObject(bmp), TRUE);
    EXPECT_EQ(IsGdiObject(HGDIOBJ(Word(pen))), FALSE);
    EXPECT_EQ(DeleteObject(pen), FALSE) << "a dead handle";
}

TEST_F(ObjectsTest, ABitmapLivesInOneMemoryDcAtATime) {
    HDC a = CreateCompatibleDC(HDC{}), b = CreateCompatibleDC(HDC{});
    HBITMAP bmp = CreateBitmap(2, 2, 1, 32, nullptr);
    HBITMAP first = SelectObject(a, bmp);
    EXPECT_NE(first, HBITMAP{});
    // A refused selection returns the null handle, which is why the earlier result is compared
    // with null as well.
    EXPECT_EQ(SelectObject(b, bmp), HBITMAP{});
    // Putting the first bitmap back in a frees bmp, so the same call on b now succeeds.
    SelectObject(a, first);
    EXPECT_NE(SelectObject(b, bmp), HBITMAP{});
    DeleteDC(a);
    DeleteDC(b);
    EXPECT_EQ(DeleteObject(bmp), TRUE);
}

// Deleting a stock object reports success but has no effect: the handle stays the same and still
// describes a black brush.
TEST_F(ObjectsTest, StockObjectsStayWhateverIsDoneToThem) {
    HGDIOBJ black = GetStockObject(BLACK_BRUSH);
    EXPECT_NE(black, HGDIOBJ{});
    EXPECT_EQ(DeleteObject(black), TRUE);
    EXPECT_EQ(GetStockObject(BLACK_BRUSH), black);
    LOGBRUSH lb;
    ASSERT_EQ(GetObject(black, sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(0, 0, 0));
    for (int which : {WHITE_BRUSH, NULL_BRUSH, HOLLOW_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_PALETTE})
        EXPECT_NE(GetStockObject(which), HGDIOBJ{}) << which;
    // Stock numbers have a gap at 9, between the pens and the fonts, so a number inside the range
    // can be refused as well as a negative one.
    EXPECT_EQ(GetStockObject(9), HGDIOBJ{});
    EXPECT_EQ(GetStockObject(-1), HGDIOBJ{});
    // Stock objects stay out of the count, so using them never looks like a leak.
    EXPECT_EQ(win16::gdi_object_count(), 0);
}

// Every brush is deleted before the next is made, which is when a simple allocator would give the
// same handle again. A stale handle kept by a program would then name a new object; 200 rounds
// must give 200 different values.
TEST_F(ObjectsTest, HandlesAreNeverZeroAndNotReusedRightAfterDeletion) {
    std::set<Word> seen;
    for (int i = 0; i < 200; ++i) {
        HBRUSH b = CreateSolidBrush(0);
        ASSERT_NE(Word(b), 0);
        // insert reports false in second when the value is already in the set.
        EXPECT_TRUE(seen.insert(Word(b)).second) << "handle " << Word(b) << " came back at once";
        DeleteObject(b);
    }
}

TEST_F(ObjectsTest, GetObjectDescribesBitmapsFontsAndPalettes) {
    HBITMAP colour = CreateBitmap(33, 7, 1, 32, nullptr);
    HBITMAP mono = CreateBitmap(33, 7, 1, 1, nullptr);
    BITMAP bm;
    ASSERT_EQ(GetObject(colour, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 33);
    EXPECT_EQ(bm.bmHeight, 7);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmPlanes, 1);
    GetObject(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // 33 pixels at 1 bit need 5 bytes, rounded up to an even 6.
    EXPECT_EQ(bm.bmWidthBytes, 6) << "rows of whole words";
    // With no buffer, GetObject returns the size the caller has to provide.
    EXPECT_EQ(GetObject(colour, 0, nullptr), int(sizeof(BITMAP)));

    HFONT font = CreateFont(-11, 0, 0, 0, FW_BOLD, 1, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    LOGFONT lf;
    GetObject(font, sizeof lf, &lf);
    // The sign must survive, since a negative height asks for character height and a positive one
    // for cell height.
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");

    LOGPALETTE lp;
    lp.palNumEntries = 16;
    lp.palPalEntry[3] = {10, 20, 30, 0};
    HPALETTE pal = CreatePalette(&lp);
    // For a palette GetObject writes just the entry count, one word; the colours are read through
    // GetPaletteEntries.
    WORD entries = 0;
    GetObject(pal, sizeof entries, &entries);
    EXPECT_EQ(entries, 16);
    PALETTEENTRY e;
    EXPECT_EQ(GetPaletteEntries(pal, 3, 1, &e), 1);
    EXPECT_EQ(e.peGreen, 20);
    // Sixteen entries are numbered 0 to 15, so starting at 16 copies none.
    EXPECT_EQ(GetPaletteEntries(pal, 16, 1, &e), 0);
    lp.palNumEntries = 0;
    EXPECT_EQ(CreatePalette(&lp), HPALETTE{});
    for (HGDIOBJ o : {HGDIOBJ(Word(colour)), HGDIOBJ(Word(mono)), HGDIOBJ(Word(font)), HGDIOBJ(Word(pal))})
        DeleteObject(o);
}

// The 0xEE bytes are padding and must never reach a pixel. If rows were taken as 9 bytes, row 1
// would start on the first 0xEE and its first pixel would read 0x2010EE instead of 0x302010.
TEST_F(ObjectsTest, CreateBitmapReadsWordAlignedRowsTopDown) {
    // 3 x 2 at 24 bits: rows of 9 bytes padded to 10.
    const BYTE bits[] = {0x01, 0x02, 0x03, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xEE,
                         0x10, 0x20, 0x30, 0, 0, 0, 0, 0, 0, 0xEE};
    HBITMAP bmp = CreateBitmap(3, 2, 1, 24, bits);
    win16::BitmapPixels px = win16::bitmap_pixels(bmp);
    // Bytes are stored blue, green, red, so 01 02 03 becomes 0x030201.
    EXPECT_EQ(px.at(0, 0), 0x030201u);
    EXPECT_EQ(px.at(2, 0), 0xFFFFFFu);
    EXPECT_EQ(px.at(0, 1), 0x302010u);
    DeleteObject(bmp);
    // A negative width, a width of 5000 and a depth of 8 bits are each refused with a null handle.
    EXPECT_EQ(CreateBitmap(-1, 2, 1, 32, nullptr), HBITMAP{});
    EXPECT_EQ(CreateBitmap(5000, 2, 1, 32, nullptr), HBITMAP{});
    EXPECT_EQ(CreateBitmap(2, 2, 1, 8, nullptr), HBITMAP{});
}

TEST_F(ObjectsTest, SaveDcKeepsAttributesAndObjectsUntilRestored) {
    Canvas c(2, 2, 0);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
    // This first state is saved while the DC still has its defaults; the second save below
    // captures the new pen, text colour and mode.
    int level = SaveDC(c.dc);
    SelectObject(c.dc, pen);
    SetTextColor(c.dc, RGB(1, 1, 1));
    SetBkMode(c.dc, TRANSPARENT);
    SaveDC(c.dc);
    SelectObject(c.dc, GetStockPen(WHITE_PEN));
    EXPECT_EQ(DeleteObject(pen), FALSE) << "still held by the saved state";
    // Restoring by level goes past the second state straight to the first and drops both. That
    // brings back the defaults and also lets go of the pen.
    EXPECT_EQ(RestoreDC(c.dc, level), TRUE);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), HGDIOBJ(Word(GetStockPen(BLACK_PEN))));
    EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
    // -1 asks for the most recently saved state.
    EXPECT_EQ(RestoreDC(c.dc, -1), FALSE) << "nothing left to restore";
    EXPECT_EQ(DeleteObject(pen), TRUE);
}

// The values expected from these first calls are also the defaults of a new DC: black text on an
// opaque white background, copy pen, top left alignment.
TEST_F(ObjectsTest, AttributeSettersHandBackThePreviousValue) {
    Canvas c(1, 1, 0);
    EXPECT_EQ(SetTextColor(c.dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetBkColor(c.dc, RGB(4, 5, 6)), RGB(255, 255, 255));
    EXPECT_EQ(SetBkMode(c.dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetROP2(c.dc, R2_XORPEN), R2_COPYPEN);
    EXPECT_EQ(SetTextAlign(c.dc, TA_BASELINE), TA_LEFT | TA_TOP);
    EXPECT_EQ(SetStretchBltMode(c.dc, COLORONCOLOR), BLACKONWHITE);
    // The refusal returns 0, which is neither mode, and the TRANSPARENT set earlier stays in
    // force.
    EXPECT_EQ(SetBkMode(c.dc, 7), 0) << "an unknown mode is refused";
    EXPECT_EQ(GetBkMode(c.dc), TRANSPARENT);
}

// A new memory DC holds a 1-bit bitmap until another is selected, and a compatible bitmap follows
// it. Code that wants colour has to ask with the null DC, as the second call does.
TEST_F(ObjectsTest, CompatibleBitmapOfAFreshMemoryDcIsMonochromeAsOnTheDevice) {
    HDC dc = CreateCompatibleDC(HDC{});
    HBITMAP mono = CreateCompatibleBitmap(dc, 4, 4);
    HBITMAP colour = CreateCompatibleBitmap(HDC{}, 4, 4);
    EXPECT_EQ(win16::bitmap_pixels(mono).bits_pixel, 1);
    EXPECT_EQ(win16::bitmap_pixels(colour).bits_pixel, 32);
    DeleteDC(dc);
    DeleteObject(mono);
    DeleteObject(colour);
}

// A COLORREF is 0x00BBGGRR; the top byte says how a palette device picks it (1: an index into the
// selected palette in the low word, 2: the nearest entry of the selected palette).
TEST_F(ObjectsTest, ColourPartsAndPaletteFormsOfAColorref) {
    // Red sits in the low byte. The row with three different parts catches a swap that greys and
    // single colours could miss: 0x12, 0x34, 0x56 pack to 0x563412.
    struct {
        BYTE r, g, b;
        COLORREF packed;
    } cases[] = {{0, 0, 0, 0x000000}, {0x12, 0x34, 0x56, 0x563412}, {255, 0, 0, 0x0000FF},
                 {0, 255, 0, 0x00FF00}, {0, 0, 255, 0xFF0000}, {255, 255, 255, 0xFFFFFF}};
    for (auto& c : cases) {
        COLORREF rgb = RGB(c.r, c.g, c.b);
        EXPECT_EQ(rgb, c.packed);
        EXPECT_EQ(GetRValue(rgb), c.r);
        EXPECT_EQ(GetGValue(rgb), c.g);
        EXPECT_EQ(GetBValue(rgb), c.b);
        EXPECT_EQ(PALETTERGB(c.r, c.g, c.b), 0x02000000u | c.packed);
        EXPECT_EQ(GetRValue(PALETTERGB(c.r, c.g, c.b)), c.r) << "the flag byte is no part of the colour";
        EXPECT_EQ(GetBValue(PALETTERGB(c.r, c.g, c.b)), c.b);
    }
    EXPECT_EQ(PALETTEINDEX(0), 0x01000000u);
    EXPECT_EQ(PALETTEINDEX(0x1234), 0x01001234u);
    // Checked by the compiler, so a macro or function that stopped being constant would break the
    // build.
    static_assert(GetGValue(RGB(1, 2, 3)) == 2, "usable in constant expressions");
}

// The records in and out: what CreatePenIndirect and CreateBrushIndirect are given, GetObject hands back.
TEST_F(ObjectsTest, IndirectPensAndBrushesMatchTheirDirectFormsAndDescribeThemselves) {
    LOGPEN lp;
    lp.lopnStyle = PS_DOT;
    lp.lopnWidth.x = 3;
    lp.lopnColor = RGB(10, 20, 30);
    HPEN pen = CreatePenIndirect(&lp);
    ASSERT_NE(pen, HPEN{});
    LOGPEN back;
    // Filling the record with 0xCC first means a field GetObject failed to write cannot match by
    // chance.
    std::memset(static_cast<void*>(&back), 0xCC, sizeof back);
    EXPECT_EQ(GetObject(pen, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(back.lopnStyle, UINT(PS_DOT));
    EXPECT_EQ(back.lopnWidth.x, 3);
    EXPECT_EQ(back.lopnColor, RGB(10, 20, 30));
    // Just the style changes, so the refusal can come from nothing else.
    lp.lopnStyle = 77;
    EXPECT_EQ(CreatePenIndirect(&lp), HPEN{}) << "no such style";
    EXPECT_EQ(CreatePenIndirect(nullptr), HPEN{});

    LOGBRUSH lb;
    lb.lbStyle = BS_SOLID;
    lb.lbColor = RGB(1, 2, 3);
    HBRUSH solid = CreateBrushIndirect(&lb);
    // The colour from the solid brush is still in the record, but a null brush does not paint with
    // it.
    lb.lbStyle = BS_NULL;
    HBRUSH hollow = CreateBrushIndirect(&lb);
    lb.lbStyle = 2;  // hatched brushes are not made here
    EXPECT_EQ(CreateBrushIndirect(&lb), HBRUSH{});
    LOGBRUSH got;
    EXPECT_EQ(GetObject(solid, sizeof got, &got), int(sizeof got));
    EXPECT_EQ(got.lbStyle, UINT(BS_SOLID));
    EXPECT_EQ(got.lbColor, RGB(1, 2, 3));
    GetObject(hollow, sizeof got, &got);
    EXPECT_EQ(got.lbStyle, UINT(BS_NULL));

    // The solid brush paints as CreateSolidBrush's does; the hollow one leaves the inside alone.
    Canvas c(6, 6, 0xFFFFFF);
    // The right and bottom edges are excluded, so this fills pixels 1 to 3 in both directions.
    RECT r{1, 1, 4, 4};
    FillRect(c.dc, &r, solid);
    // Canvas pixels keep red in the high byte, the reverse of a COLORREF, so RGB(1, 2, 3) reads
    // back as 0x010203.
    EXPECT_EQ(c.at(2, 2), 0x010203u);
    SelectObject(c.dc, hollow);
    // The outline comes from the DC's default black pen, which turns the corner black while the
    // filled pixel inside keeps its colour.
    Rectangle(c.dc, 0, 0, 6, 6);
    EXPECT_EQ(c.at(2, 2), 0x010203u);
    EXPECT_EQ(c.at(0, 0), 0x000000u);
    // The canvas outlives the deletions below, so the hollow brush must be deselected here or its
    // DeleteObject would return FALSE.
    SelectObject(c.dc, GetStockBrush(WHITE_BRUSH));
    for (HGDIOBJ o : {HGDIOBJ(Word(pen)), HGDIOBJ(Word(solid)), HGDIOBJ(Word(hollow))})
        EXPECT_EQ(DeleteObject(o), TRUE);
}

// The first five cases are objects made here, the sixth is a memory DC and the last four are stock
// objects. The table keeps the handle values, so the same ones can be asked about again once they
// are dead.
TEST_F(ObjectsTest, GetObjectTypeNamesEveryKindAndNothingForADeadHandle) {
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HBRUSH brush = CreateSolidBrush(0);
    HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    LOGPALETTE lp;
    lp.palNumEntries = 2;
    HPALETTE palette = CreatePalette(&lp);
    HDC memory = CreateCompatibleDC(HDC{});
    struct {
        HGDIOBJ object;
        int type;
    } cases[] = {{HGDIOBJ(Word(pen)), OBJ_PEN},         {HGDIOBJ(Word(brush)), OBJ_BRUSH},
                 {HGDIOBJ(Word(font)), OBJ_FONT},       {HGDIOBJ(Word(bitmap)), OBJ_BITMAP},
                 {HGDIOBJ(Word(palette)), OBJ_PAL},     {HGDIOBJ(Word(memory)), OBJ_MEMDC},
                 {GetStockObject(BLACK_PEN), OBJ_PEN},  {GetStockObject(NULL_BRUSH), OBJ_BRUSH},
                 {GetStockObject(SYSTEM_FONT), OBJ_FONT}, {GetStockObject(DEFAULT_PALETTE), OBJ_PAL}};
    for (auto& c : cases) EXPECT_EQ(GetObjectType(c.object), c.type) << Word(c.object);
    DeleteDC(memory);
    EXPECT_EQ(GetObjectType(HGDIOBJ(Word(memory))), 0);
    // Only the five created objects are deleted; the DC has already gone through DeleteDC.
    for (HGDIOBJ o : {cases[0].object, cases[1].object, cases[2].object, cases[3].object, cases[4].object}) {
        DeleteObject(o);
        EXPECT_EQ(GetObjectType(o), 0);
    }
}

TEST_F(ObjectsTest, EachGetterReadsWhatItsSetterWrote) {
    Canvas c(1, 1, 0);
    EXPECT_EQ(GetBkColor(c.dc), RGB(255, 255, 255));
    EXPECT_EQ(GetROP2(c.dc), R2_COPYPEN);
    EXPECT_EQ(GetTextAlign(c.dc), TA_LEFT | TA_TOP);
    EXPECT_EQ(GetStretchBltMode(c.dc), BLACKONWHITE);
    // All four values are set before any is read back, so a setter that wrote over another's field
    // would be noticed.
    SetBkColor(c.dc, RGB(4, 5, 6));
    SetROP2(c.dc, R2_NOTXORPEN);
    SetTextAlign(c.dc, TA_CENTER | TA_BASELINE);
    SetStretchBltMode(c.dc, COLORONCOLOR);
    EXPECT_EQ(GetBkColor(c.dc), RGB(4, 5, 6));
    EXPECT_EQ(GetROP2(c.dc), R2_NOTXORPEN);
    EXPECT_EQ(GetTextAlign(c.dc), TA_CENTER | TA_BASELINE);
    EXPECT_EQ(GetStretchBltMode(c.dc), COLORONCOLOR);
    int level = SaveDC(c.dc);
    SetROP2(c.dc, R2_XORPEN);
    RestoreDC(c.dc, level);
    EXPECT_EQ(GetROP2(c.dc), R2_NOTXORPEN) << "kept with the DC's saved state";
    const HDC dead{0x7777};
    // A dead DC cannot answer 0 for a colour, because 0 is black; the other getters return 0.
    EXPECT_EQ(GetBkColor(dead), CLR_INVALID);
    EXPECT_EQ(GetROP2(dead), 0);
    EXPECT_EQ(GetTextAlign(dead), 0u);
    EXPECT_EQ(GetStretchBltMode(dead), 0);
}

// The viewport origin moves logical 0, 0; each call hands back the origin it replaced, x low, y high.
TEST_F(ObjectsTest, ViewportOriginIsSetOffsetAndReadInTwoWords) {
    Canvas c(10, 10, 0xFFFFFF);
    EXPECT_EQ(GetViewportOrg(c.dc), 0u);
    EXPECT_EQ(SetViewportOrg(c.dc, 3, 2), 0u);
    // The offset adds to the current origin: 3 - 5 is -2 and 2 + 4 is 6. The return value is still
    // the old 3, 2.
    DWORD before = OffsetViewportOrg(c.dc, -5, 4);
    EXPECT_EQ(Integer(LOWORD(before)), 3);
    EXPECT_EQ(Integer(HIWORD(before)), 2);
    DWORD now = GetViewportOrg(c.dc);
    // The words are unsigned, so -2 is stored as 0xFFFE and needs the cast to Integer to get its
    // sign back.
    EXPECT_EQ(Integer(LOWORD(now)), -2);
    EXPECT_EQ(Integer(HIWORD(now)), 6);
    // Logical 4, 1 plus origin -2, 6 lands on device pixel 2, 7.
    SetPixel(c.dc, 4, 1, RGB(255, 0, 0));
    EXPECT_EQ(c.at(2, 7), 0xFF0000u);
    int level = SaveDC(c.dc);
    SetViewportOrg(c.dc, 0, 0);
    RestoreDC(c.dc, level);
    EXPECT_EQ(GetViewportOrg(c.dc), now) << "SaveDC keeps it";
    EXPECT_EQ(OffsetViewportOrg(HDC{0x7777}, 1, 1), 0u);
}

}  // namespace
