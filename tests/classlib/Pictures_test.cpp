// Bitmaps and icons: change notices, copies, .bmp data in and out, and icon pictures released.
#include <gtest/gtest.h>

#include <vector>

#include "system/classlib/Bitmap.h"
#include "system/classlib/Icon.h"
#include "system/classlib/Streams.h"
#include "system/win16/Gdi.h"
#include "system/win16/UserIcons.h"
#include "tests/support/HeadlessTest.h"

namespace {

class Pictures : public HeadlessTest {
protected:
    int changes = 0;
    TNotifyEvent counter() {
        return TNotifyEvent::from(&changes, [](void* n, TObject*) { ++*static_cast<int*>(n); });
    }
    static machine::Pixel pixel(TBitmap& b, int x, int y) { return win16::bitmap_pixels(b.Handle()).at(x, y); }
    // A 1 x 1 icon of one colour, made the way a program makes one from bits.
    static HICON make_icon() {
        const WORD and_bits[1] = {0};
        const BYTE xor_bits[4] = {0, 0, 255, 0};
        return CreateIcon(HINSTANCE{}, 1, 1, 1, 32, and_bits, xor_bits);
    }
};

TEST_F(Pictures, BitmapRaisesOnChangeForResizeDrawingLoadAndAssign) {
    TBitmap b;
    b.SetOnChange(counter());
    b.SetWidth(4);
    b.SetHeight(3);
    EXPECT_EQ(changes, 2);
    b.SetWidth(4);  // no change
    EXPECT_EQ(changes, 2);
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(changes, 3);
    TResourceStream strip(HINSTANCE{}, "AboutStrip", ".bmp");
    b.LoadFromStream(&strip);
    EXPECT_EQ(changes, 4);
    b.Assign(nullptr);
    EXPECT_EQ(changes, 5);
    EXPECT_TRUE(b.Empty());
}

TEST_F(Pictures, ResizeKeepsTheCommonPartAndWhitensTheRest) {
    TBitmap b;
    b.SetSize(2, 2);
    b.Canvas()->Brush()->SetColor(clBlue);
    b.Canvas()->FillRect(Rect(0, 0, 2, 2));
    b.SetSize(3, 1);
    ASSERT_EQ(b.Width(), 3);
    EXPECT_EQ(pixel(b, 0, 0), 0x0000FFu);
    EXPECT_EQ(pixel(b, 1, 0), 0x0000FFu);
    EXPECT_EQ(pixel(b, 2, 0), 0xFFFFFFu);
}

TEST_F(Pictures, AssignCopiesPixelsAndPaletteIntoAPictureOfItsOwn) {
    TBitmap a;
    TResourceStream strip(HINSTANCE{}, "AboutStrip", ".bmp");
    a.LoadFromStream(&strip);
    ASSERT_EQ(a.Width(), 512);
    ASSERT_EQ(a.Height(), 32);
    ASSERT_NE(a.Palette(), HPALETTE{});
    TBitmap b;
    b.Assign(&a);
    EXPECT_EQ(b.Width(), 512);
    EXPECT_NE(b.Handle(), a.Handle());
    EXPECT_NE(b.Palette(), a.Palette());
    EXPECT_EQ(GetPaletteEntries(b.Palette(), 0, 0, nullptr), GetPaletteEntries(a.Palette(), 0, 0, nullptr));
    for (int x : {0, 40, 300, 511}) EXPECT_EQ(pixel(b, x, 16), pixel(a, x, 16)) << "x " << x;
    a.Canvas()->SetPixels(0, 0, clLime);
    EXPECT_NE(pixel(b, 0, 0), pixel(a, 0, 0)) << "the copy shares the original's pixels";
}

TEST_F(Pictures, SavedBitmapLoadsBackTheSamePixels) {
    TBitmap a;
    TResourceStream strip(HINSTANCE{}, "AboutStrip", ".bmp");
    a.LoadFromStream(&strip);
    TMemoryStream data;
    a.SaveToStream(&data);
    data.SetPosition(0);
    TBitmap b;
    b.LoadFromStream(&data);
    ASSERT_EQ(b.Width(), a.Width());
    ASSERT_EQ(b.Height(), a.Height());
    int wrong = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (pixel(a, x, y) != pixel(b, x, y) && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y;
}

TEST_F(Pictures, DamagedBitmapDataIsAnInvalidGraphic) {
    TMemoryStream data;
    const char junk[] = "BMxxxxxxxxxxxxxxxxxxxx";
    data.WriteBuffer(junk, sizeof junk);
    data.SetPosition(0);
    TBitmap b;
    EXPECT_THROW(b.LoadFromStream(&data), EInvalidGraphic);
    EXPECT_TRUE(b.Empty());
}

TEST_F(Pictures, BitmapAndItsCanvasLeaveNoGdiObjectsOrDcsBehind) {
    int objects = win16::gdi_object_count(), dcs = win16::dc_count();
    {
        TBitmap b;
        b.SetSize(8, 8);
        b.Canvas()->Pen()->SetColor(clRed);
        b.Canvas()->Rectangle(0, 0, 8, 8);
        b.SetSize(16, 4);
        b.Canvas()->LineTo(3, 3);
        TBitmap c;
        c.Assign(&b);
    }
    EXPECT_EQ(win16::gdi_object_count(), objects);
    EXPECT_EQ(win16::dc_count(), dcs);
}

TEST_F(Pictures, NewIconHandleReleasesThePreviousPicture) {
    int icons = win16::icon_count();
    {
        TIcon icon;
        icon.SetOnChange(counter());
        HICON first = make_icon();
        icon.SetHandle(first);
        icon.SetHandle(make_icon());
        EXPECT_FALSE(win16::is_icon(first));
        EXPECT_EQ(win16::icon_count(), icons + 1);
        EXPECT_EQ(changes, 2);
        icon.SetHandle(HICON{});
        EXPECT_TRUE(icon.Empty());
        EXPECT_EQ(win16::icon_count(), icons);
        icon.SetHandle(make_icon());
    }
    EXPECT_EQ(win16::icon_count(), icons);
}

TEST_F(Pictures, AssignedIconHasAPictureOfItsOwn) {
    TIcon a, b;
    a.SetHandle(make_icon());
    b.Assign(&a);
    ASSERT_FALSE(b.Empty());
    EXPECT_NE(b.Handle(), a.Handle());
    a.SetHandle(HICON{});
    EXPECT_TRUE(win16::is_icon(b.Handle()));
    b.Assign(nullptr);
    EXPECT_TRUE(b.Empty());
}

TEST_F(Pictures, IconFromIcoDataIsMadeWhenFirstAskedFor) {
    int icons = win16::icon_count();
    TIcon icon;
    TResourceStream ico(HINSTANCE{}, "ICON_9", ".ico");
    icon.LoadFromStream(&ico);
    EXPECT_FALSE(icon.Empty());
    EXPECT_EQ(win16::icon_count(), icons) << "made before it was asked for";
    HICON h = icon.Handle();
    EXPECT_TRUE(win16::is_icon(h));
    EXPECT_EQ(icon.Width(), 32);
}

// ReleaseHandle gives the picture to the caller, who frees it; the graphic is empty and says so.
TEST_F(Pictures, ReleaseHandleHandsThePictureOverAndLeavesTheGraphicEmpty) {
    TBitmap b;
    b.SetSize(2, 2);
    b.SetOnChange(counter());
    int objects = win16::gdi_object_count();
    HBITMAP h = b.ReleaseHandle();
    EXPECT_TRUE(IsGdiObject(HGDIOBJ(Word(h))));
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(win16::gdi_object_count(), objects) << "not freed by the bitmap";
    EXPECT_EQ(DeleteObject(h), TRUE);

    TIcon icon;
    icon.SetHandle(make_icon());
    int icons = win16::icon_count();
    HICON i = icon.ReleaseHandle();
    EXPECT_TRUE(win16::is_icon(i));
    EXPECT_TRUE(icon.Empty());
    EXPECT_EQ(icon.Width(), 0);
    EXPECT_EQ(icon.Height(), 0);
    EXPECT_EQ(win16::icon_count(), icons);
    EXPECT_EQ(DestroyIcon(i), TRUE);
}

TEST_F(Pictures, ABitmapsPaletteIsTheOneItWasGiven) {
    TBitmap b;
    b.SetSize(1, 1);
    EXPECT_EQ(b.GetPalette(), HPALETTE{});
    LOGPALETTE lp;
    lp.palNumEntries = 2;
    HPALETTE pal = CreatePalette(&lp);
    b.SetPalette(pal);
    EXPECT_EQ(b.GetPalette(), pal);
    EXPECT_EQ(b.Palette(), pal);
    TGraphic& g = b;
    EXPECT_EQ(g.GetPalette(), pal) << "what a control realizes through the graphic";
}

// An icon is as big as its picture and cannot be resized; saved, it writes back the .ico it was read from.
TEST_F(Pictures, AnIconKeepsItsSizeAndSavesTheDataItWasLoadedFrom) {
    TResourceStream ico(HINSTANCE{}, "ICON_9", ".ico");
    TMemoryStream original;
    original.CopyFrom(&ico, 0);
    TIcon icon;
    original.SetPosition(0);
    icon.LoadFromStream(&original);
    EXPECT_EQ(icon.Height(), 32);
    EXPECT_THROW(icon.SetWidth(16), EInvalidGraphic);
    EXPECT_THROW(icon.SetHeight(16), EInvalidGraphic);
    EXPECT_EQ(icon.Width(), 32);
    TMemoryStream saved;
    icon.SaveToStream(&saved);
    ASSERT_EQ(saved.Size(), original.Size());
    EXPECT_EQ(std::vector<Byte>(saved.Memory(), saved.Memory() + saved.Size()),
              std::vector<Byte>(original.Memory(), original.Memory() + original.Size()));
    TIcon empty;
    TMemoryStream nothing;
    empty.SaveToStream(&nothing);
    EXPECT_EQ(nothing.Size(), 0);
    TIcon from_handle;
    from_handle.SetHandle(make_icon());
    EXPECT_THROW(from_handle.SaveToStream(&nothing), EInvalidGraphic);
}

}  // namespace
