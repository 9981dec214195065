// TCanvas on a bitmap: its tools, pen position, text, frames, pictures, copy modes, locks and notices.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "system/classlib/Bitmap.h"
#include "system/classlib/Canvas.h"
#include "system/classlib/Icon.h"
#include "system/win16/Gdi.h"
#include "system/win16/UserIcons.h"
#include "tests/support/HeadlessTest.h"

namespace {

using machine::Pixel;

constexpr Pixel white = 0xFFFFFF, red = 0xFF0000, blue = 0x0000FF, black = 0x000000;

class Canvases : public HeadlessTest {
protected:
    TBitmap bitmap;

    TCanvas* canvas(int w, int h, TColor fill = clWhite) {
        bitmap.SetSize(Integer(w), Integer(h));
        TCanvas* c = bitmap.Canvas();
        c->Brush()->SetColor(fill);
        c->FillRect(Rect(0, 0, w, h));
        return c;
    }
    Pixel at(int x, int y) { return win16::bitmap_pixels(bitmap.Handle()).at(x, y); }
    // Every pixel against rule(x, y); the first few differences are named.
    ::testing::AssertionResult matches(const std::function<Pixel(int, int)>& rule) {
        win16::BitmapPixels px = win16::bitmap_pixels(bitmap.Handle());
        int bad = 0;
        ::testing::AssertionResult out = ::testing::AssertionFailure();
        for (int y = 0; y < px.height; ++y)
            for (int x = 0; x < px.width; ++x)
                if (px.at(x, y) != rule(x, y) && ++bad <= 6)
                    out << "\n  (" << x << ", " << y << "): got " << std::hex << px.at(x, y) << ", want "
                        << rule(x, y) << std::dec;
        if (bad == 0) return ::testing::AssertionSuccess();
        return out << "\n  " << bad << " pixels differ";
    }
};

TEST_F(Canvases, SetPenAndSetBrushCopyTheValuesAndKeepTheCanvasOwnTools) {
    TCanvas* c = canvas(4, 4);
    TPen pen;
    pen.SetColor(clRed);
    pen.SetWidth(3);
    pen.SetStyle(psDot);
    TBrush brush;
    brush.SetColor(clBlue);
    brush.SetStyle(bsClear);
    TPen* own_pen = c->Pen();
    TBrush* own_brush = c->Brush();
    c->SetPen(&pen);
    c->SetBrush(&brush);
    EXPECT_EQ(c->Pen(), own_pen);
    EXPECT_EQ(c->Brush(), own_brush);
    EXPECT_EQ(c->Pen()->Color(), clRed);
    EXPECT_EQ(c->Pen()->Width(), 3);
    EXPECT_EQ(c->Pen()->Style(), psDot);
    EXPECT_EQ(c->Brush()->Color(), clBlue);
    EXPECT_EQ(c->Brush()->Style(), bsClear);
    pen.SetColor(clLime);
    EXPECT_EQ(c->Pen()->Color(), clRed) << "a copy, not a link";
}

// PenPos is where the next line starts: MoveTo and SetPenPos put it there, LineTo leaves it at its
// end point, which it does not draw.
TEST_F(Canvases, PenPosFollowsMoveToLineToAndSetPenPos) {
    TCanvas* c = canvas(10, 10);
    c->Pen()->SetColor(clRed);
    c->MoveTo(2, 3);
    EXPECT_EQ(c->PenPos(), Point(2, 3));
    c->LineTo(7, 3);
    EXPECT_EQ(c->PenPos(), Point(7, 3));
    c->SetPenPos(Point(1, 5));
    EXPECT_EQ(c->PenPos(), Point(1, 5));
    c->LineTo(1, 9);
    EXPECT_TRUE(matches([](int x, int y) {
        bool first = y == 3 && x >= 2 && x < 7;
        bool second = x == 1 && y >= 5 && y < 9;
        return first || second ? red : white;
    }));
}

TEST_F(Canvases, FrameRectOutlinesWithTheBrushInsideTheRectangle) {
    TCanvas* c = canvas(10, 8);
    c->Brush()->SetColor(clBlue);
    c->FrameRect(Rect(2, 1, 7, 6));
    EXPECT_TRUE(matches([](int x, int y) {
        bool in = x >= 2 && x < 7 && y >= 1 && y < 6;
        bool edge = x == 2 || x == 6 || y == 1 || y == 5;
        return in && edge ? blue : white;
    }));
}

// With a solid brush the text's cell is filled behind it: exactly TextWidth by TextHeight from the
// point given, in the brush and font colours only; PenPos ends just right of the text.
TEST_F(Canvases, TextOutCoversTextWidthByTextHeightAndMovesThePenPos) {
    TCanvas* c = canvas(80, 30);
    c->Font()->SetName("MS Sans Serif");
    c->Font()->SetHeight(-11);
    c->Font()->SetColor(clBlack);
    c->Brush()->SetColor(clRed);
    const int w = c->TextWidth("Swap"), h = c->TextHeight("Swap");
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(c->TextWidth(""), 0);
    EXPECT_EQ(c->TextWidth("Sw") + c->TextWidth("ap"), w) << "advances add up";
    EXPECT_EQ(c->TextHeight("x"), h) << "the cell height, whatever the text";
    TEXTMETRIC tm;
    GetTextMetrics(c->Handle(), &tm);
    EXPECT_EQ(h, tm.tmHeight);
    c->TextOut(5, 4, "Swap");
    EXPECT_EQ(c->PenPos(), Point(5 + w, 4));
    int ink = 0;
    EXPECT_TRUE(matches([&](int x, int y) {
        bool in = x >= 5 && x < 5 + w && y >= 4 && y < 4 + h;
        if (!in) return white;
        Pixel p = at(x, y);
        if (p == black) ++ink;
        return p == black ? black : red;
    }));
    EXPECT_GT(ink, 10);
}

// TextRect draws the text from its own point but keeps every pixel inside the rectangle, which a
// solid brush fills first; a clear brush leaves the rectangle's background as it was.
TEST_F(Canvases, TextRectClipsToItsRectangleAndFillsItWithASolidBrush) {
    const TRect r = Rect(6, 3, 20, 12);
    auto inside = [&](int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    for (TBrushStyle style : {bsSolid, bsClear}) {
        TCanvas* c = canvas(40, 20);
        c->Font()->SetName("MS Sans Serif");
        c->Font()->SetHeight(-11);
        c->Font()->SetColor(clBlack);
        c->Brush()->SetColor(clRed);
        c->Brush()->SetStyle(style);
        c->TextRect(r, 2, 1, "WWWWWW");  // starts left of the rectangle and runs past its right edge
        int ink = 0;
        EXPECT_TRUE(matches([&](int x, int y) {
            if (!inside(x, y)) return white;
            Pixel p = at(x, y);
            if (p == black) ++ink;
            return p == black ? black : (style == bsSolid ? red : white);
        })) << (style == bsSolid ? "solid" : "clear");
        EXPECT_GT(ink, 10);
        EXPECT_EQ(c->PenPos(), Point(0, 0)) << "TextRect leaves the pen where it was";
        c->Brush()->SetStyle(bsSolid);
    }
}

// A bitmap drawn keeps its size; stretched, each target pixel takes the source pixel it falls on.
TEST_F(Canvases, DrawCopiesABitmapAtItsSizeAndStretchDrawScalesIt) {
    TBitmap picture;
    picture.SetSize(3, 2);
    const Pixel colours[2][3] = {{0x102030, 0x405060, 0x708090}, {0xA0B0C0, 0xD0E0F0, 0x123456}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) picture.Canvas()->SetPixels(x, y, TColor(win16::to_colorref(colours[y][x])));
    TCanvas* c = canvas(12, 10);
    c->Draw(1, 2, &picture);
    c->StretchDraw(Rect(5, 4, 11, 8), &picture);
    EXPECT_TRUE(matches([&](int x, int y) {
        if (x >= 1 && x < 4 && y >= 2 && y < 4) return colours[y - 2][x - 1];
        if (x >= 5 && x < 11 && y >= 4 && y < 8) return colours[(y - 4) / 2][(x - 5) / 2];
        return white;
    }));
    TBitmap empty;
    c->Draw(0, 0, &empty);
    c->Draw(0, 0, nullptr);
    c->StretchDraw(Rect(0, 0, 12, 10), &empty);
    EXPECT_EQ(at(0, 0), white) << "nothing to draw";
}

// The copy mode is the raster operation a bitmap is drawn and a rectangle copied with.
TEST_F(Canvases, CopyModeIsTheRasterOperationOfDrawAndCopyRect) {
    TBitmap picture;
    picture.SetSize(2, 1);
    picture.Canvas()->SetPixels(0, 0, clRed);
    picture.Canvas()->SetPixels(1, 0, clWhite);
    TCanvas* c = canvas(6, 2, clBlue);
    EXPECT_EQ(c->CopyMode(), cmSrcCopy);
    c->SetCopyMode(cmSrcPaint);
    EXPECT_EQ(c->CopyMode(), cmSrcPaint);
    c->Draw(0, 0, &picture);
    c->SetCopyMode(cmNotSrcCopy);
    c->CopyRect(Rect(2, 1, 4, 2), picture.Canvas(), Rect(0, 0, 2, 1));
    EXPECT_TRUE(matches([](int x, int y) {
        if (y == 0 && x == 0) return red | blue;  // source OR destination
        if (y == 0 && x == 1) return white;
        if (y == 1 && x == 2) return ~red & 0xFFFFFFu;  // the source inverted
        if (y == 1 && x == 3) return black;
        return blue;
    }));
}

TEST_F(Canvases, AnIconIsDrawnAtItsOwnSizeThroughItsMask) {
    // 2 x 1: the left pixel opaque green, the right one transparent.
    const BYTE and_bits[2] = {0x40, 0x00};  // one WORD-aligned row, leftmost pixel in the top bit
    const BYTE xor_bits[8] = {0, 255, 0, 0, 0, 0, 0, 0};
    TIcon icon;
    icon.SetHandle(CreateIcon(HINSTANCE{}, 2, 1, 1, 32, and_bits, xor_bits));
    TCanvas* c = canvas(6, 3, clBlue);
    c->Draw(3, 1, &icon);
    c->StretchDraw(Rect(0, 0, 6, 3), &icon);  // icons are not stretched
    EXPECT_TRUE(matches([](int x, int y) {
        if ((x == 3 && y == 1) || (x == 0 && y == 0)) return Pixel(0x00FF00);
        return blue;
    }));
}

TEST_F(Canvases, LockedCountsLocksUntilTheLastUnlock) {
    TCanvas* c = canvas(2, 2);
    EXPECT_FALSE(c->Locked());
    c->Lock();
    c->Lock();
    EXPECT_TRUE(c->Locked());
    c->Unlock();
    EXPECT_TRUE(c->Locked());
    c->Unlock();
    EXPECT_FALSE(c->Locked());
    c->Unlock();
    EXPECT_FALSE(c->Locked()) << "an extra unlock does not go below zero";
    c->Lock();
    EXPECT_TRUE(c->Locked());
    c->Unlock();
}

// OnChanging comes before the pixels change and OnChange after, once for each drawing call;
// measuring draws nothing and tells no one. (A canvas of its own on a memory DC: a bitmap's canvas
// reports to its bitmap through these.)
TEST_F(Canvases, OnChangingBeforeAndOnChangeAfterEachDrawingCall) {
    HBITMAP pixels = CreateBitmap(4, 4, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(HDC{});
    HBITMAP old = SelectObject(dc, pixels);
    struct Seen {
        HBITMAP pixels;
        std::vector<std::pair<char, Pixel>> log;
        void note(char when) { log.push_back({when, win16::bitmap_pixels(pixels).at(1, 1)}); }
    } seen{pixels, {}};
    {
        TCanvas c;
        c.SetHandle(dc);
        c.SetOnChanging(TNotifyEvent::from(&seen, [](void* s, TObject*) { static_cast<Seen*>(s)->note('<'); }));
        c.SetOnChange(TNotifyEvent::from(&seen, [](void* s, TObject*) { static_cast<Seen*>(s)->note('>'); }));
        EXPECT_TRUE(bool(c.OnChanging()));
        EXPECT_TRUE(bool(c.OnChange()));
        c.Brush()->SetColor(clRed);
        c.FillRect(Rect(0, 0, 4, 4));
        c.TextWidth("x");
        c.TextHeight("x");
        c.Pixels(1, 1);
        c.SetOnChanging(TNotifyEvent());
        c.SetOnChange(TNotifyEvent());
        EXPECT_FALSE(bool(c.OnChanging()));
        EXPECT_FALSE(bool(c.OnChange()));
        c.SetHandle(HDC{});
    }
    std::vector<std::pair<char, Pixel>> want = {{'<', black}, {'>', red}};
    EXPECT_EQ(seen.log, want);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(pixels);
}

}  // namespace
