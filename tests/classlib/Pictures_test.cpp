// Bitmaps and icons: change notices, copies, .bmp data in and out, bitmaps put to sleep, and icon pictures released.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "system/classlib/Bitmap.h"
#include "system/classlib/Icon.h"
#include "system/classlib/Streams.h"
#include "system/win16/Gdi.h"
#include "system/win16/UserIcons.h"
#include "tests/support/HeadlessTest.h"

namespace {

// These tests drive bitmaps and icons through their public calls and then check them from the
// win16 side, by reading pixels, asking whether a handle is still alive and comparing object
// counts. A shared counter is wired to OnChange, so a test can tell how many notices a call
// raised. Leak tests take a count, let the graphics go out of scope in an inner block and compare
// again. The sleeping tests reuse the fixture with a colour count as parameter, and there the
// order matters: reading pixels asks for the handle, which wakes the bitmap, so its sleep is
// checked first.
class Pictures : public HeadlessTest {
protected:
    // A fresh fixture starts each test at 0. A test that goes round a loop must set it back
    // itself.
    int changes = 0;
    // The event holds the address of changes, so what it is given to must not outlive the fixture.
    // Locals of a test body meet that.
    TNotifyEvent counter() {
        return TNotifyEvent::from(&changes, [](void* n, TObject*) { ++*static_cast<int*>(n); });
    }
    static machine::Pixel pixel(TBitmap& b, int x, int y) { return win16::bitmap_pixels(b.Handle()).at(x, y); }
    // A 1 x 1 icon of one colour, made the way a program makes one from bits.
    static HICON make_icon() {
        // A mask row is padded to 16 bits, so one WORD covers the single pixel. The colour data is
        // 1 x 1 x 32 bits, which is 4 bytes.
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
    // One notice for each setter that altered the size.
    EXPECT_EQ(changes, 2);
    b.SetWidth(4);  // no change
    EXPECT_EQ(changes, 2);
    // Choosing the brush colour and filling add one notice between them, taking the count from 2
    // to 3.
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(changes, 3);
    TResourceStream strip(HINSTANCE{}, "AboutStrip", ".bmp");
    // A load replaces size, pixels and palette together, yet raises a single notice.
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
    // Wider and lower at once: of the old 2 x 2 only the top row is common to both sizes, so x 0
    // and 1 stay blue and x 2 is new and white.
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
    // Without a palette in the source, the palette comparisons below would prove nothing.
    ASSERT_NE(a.Palette(), HPALETTE{});
    TBitmap b;
    b.Assign(&a);
    EXPECT_EQ(b.Width(), 512);
    EXPECT_NE(b.Handle(), a.Handle());
    EXPECT_NE(b.Palette(), a.Palette());
    // With a null buffer GetPaletteEntries returns the number of entries, so this compares the
    // sizes of the two palettes.
    EXPECT_EQ(GetPaletteEntries(b.Palette(), 0, 0, nullptr), GetPaletteEntries(a.Palette(), 0, 0, nullptr));
    for (int x : {0, 40, 300, 511}) EXPECT_EQ(pixel(b, x, 16), pixel(a, x, 16)) << "x " << x;
    // The strip's first pixel must not be lime already, or this write would change nothing and
    // even a separate copy would fail the check.
    a.Canvas()->SetPixels(0, 0, clLime);
    EXPECT_NE(pixel(b, 0, 0), pixel(a, 0, 0)) << "the copy shares the original's pixels";
}

TEST_F(Pictures, SavedBitmapLoadsBackTheSamePixels) {
    TBitmap a;
    TResourceStream strip(HINSTANCE{}, "AboutStrip", ".bmp");
    a.LoadFromStream(&strip);
    TMemoryStream data;
    a.SaveToStream(&data);
    // Writing leaves the position at the end, and loading reads from the current position.
    data.SetPosition(0);
    TBitmap b;
    b.LoadFromStream(&data);
    ASSERT_EQ(b.Width(), a.Width());
    ASSERT_EQ(b.Height(), a.Height());
    // Counts the mismatches so that only the first three are reported, not thousands of lines for
    // one broken format.
    int wrong = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (pixel(a, x, y) != pixel(b, x, y) && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y;
}

TEST_F(Pictures, DamagedBitmapDataIsAnInvalidGraphic) {
    TMemoryStream data;
    // It begins with the BM mark of a .bmp, so the mark alone cannot be what gets it refused.
    const char junk[] = "BMxxxxxxxxxxxxxxxxxxxx";
    data.WriteBuffer(junk, sizeof junk);
    data.SetPosition(0);
    TBitmap b;
    EXPECT_THROW(b.LoadFromStream(&data), EInvalidGraphic);
    EXPECT_TRUE(b.Empty());
}

TEST_F(Pictures, BitmapAndItsCanvasLeaveNoGdiObjectsOrDcsBehind) {
    // Both counts are compared as differences, since the headless system may hold objects of its
    // own.
    int objects = win16::gdi_object_count(), dcs = win16::dc_count();
    {
        TBitmap b;
        b.SetSize(8, 8);
        b.Canvas()->Pen()->SetColor(clRed);
        b.Canvas()->Rectangle(0, 0, 8, 8);
        // The bitmap is resized after its canvas has drawn on it, then drawn on again, so a
        // context or pen kept from the first size would show up in the counts.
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
        // The new icon is made before SetHandle frees the first, so both are alive for a moment
        // and cannot share a handle. That makes the is_icon(first) check below reliable.
        icon.SetHandle(make_icon());
        EXPECT_FALSE(win16::is_icon(first));
        EXPECT_EQ(win16::icon_count(), icons + 1);
        EXPECT_EQ(changes, 2);
        // A null handle releases the picture as well and leaves the icon empty.
        icon.SetHandle(HICON{});
        EXPECT_TRUE(icon.Empty());
        EXPECT_EQ(win16::icon_count(), icons);
        // Left in place so that the destructor has a picture to release.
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
    // Frees the source's picture. The copy's handle must survive this, which it would not if both
    // held the same icon.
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
    // The icon counts as filled as soon as it has the data, though no USER icon exists yet.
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
    // Set after SetSize, so the one notice counted below comes from ReleaseHandle alone.
    b.SetOnChange(counter());
    // Taken while the bitmap exists. An equal count after the release means the GDI bitmap is
    // still alive and now the caller's to delete.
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
    // Includes the icon just made, so an unchanged count shows that ReleaseHandle did not destroy
    // it.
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
    // Only the identity of the handle is compared, so the colours are not filled in.
    lp.palNumEntries = 2;
    HPALETTE pal = CreatePalette(&lp);
    b.SetPalette(pal);
    EXPECT_EQ(b.GetPalette(), pal);
    EXPECT_EQ(b.Palette(), pal);
    // Asks through the base class, where the same palette must come back.
    TGraphic& g = b;
    EXPECT_EQ(g.GetPalette(), pal) << "what a control realizes through the graphic";
}

// An icon is as big as its picture and cannot be resized; saved, it writes back the .ico it was read from.
TEST_F(Pictures, AnIconKeepsItsSizeAndSavesTheDataItWasLoadedFrom) {
    TResourceStream ico(HINSTANCE{}, "ICON_9", ".ico");
    TMemoryStream original;
    // A count of 0 copies the whole source from its start. The copy is kept to compare with what
    // is saved later.
    original.CopyFrom(&ico, 0);
    TIcon icon;
    original.SetPosition(0);
    icon.LoadFromStream(&original);
    EXPECT_EQ(icon.Height(), 32);
    // Both setters must refuse without touching the size, which is read again afterwards.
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
    // Saving an empty icon is no error and writes no bytes.
    empty.SaveToStream(&nothing);
    EXPECT_EQ(nothing.Size(), 0);
    TIcon from_handle;
    from_handle.SetHandle(make_icon());
    // An icon set from a handle has no .ico data to write back, so saving raises instead of
    // writing nothing.
    EXPECT_THROW(from_handle.SaveToStream(&nothing), EInvalidGraphic);
}

// A sleeping bitmap holds no GDI bitmap, yet every use sees the pixels it had: of few colours,
// of up to 256, and (never put to sleep) of more.
struct SleepCase {
    const char* name;
    // Number of different colours that pattern() puts in the picture.
    int colours;
    // Whether Dormant is expected to give up the GDI bitmap.
    bool sleeps;
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of SleepCase.
// Failures then show the case's name instead of raw bytes.
void PrintTo(const SleepCase& c, std::ostream* os) { *os << c.name; }

class SleepingBitmap : public Pictures, public ::testing::WithParamInterface<SleepCase> {
protected:
    // 23 x 13 (an odd count of pixels, for the last half byte), colour k at pixel k % colours.
    static std::vector<machine::Pixel> pattern(int colours) {
        std::vector<machine::Pixel> px(23 * 13);
        // The factor makes each k a different colour: with 16 colours, pixel 15 gets 0x0A0000 + 15
        // * 0x0103 = 0x0A0F2D and pixel 16 is back at 0x0A0000. With 299 colours no pixel repeats
        // another.
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = machine::Pixel(0x0A0000u + (i % std::size_t(colours)) * 0x0103u);
        return px;
    }
};

TEST_P(SleepingBitmap, EveryUseAfterwardsSeesTheSamePixels) {
    const std::vector<machine::Pixel> want = pattern(GetParam().colours);
    // Compares size and every pixel. It asks for the handle and so wakes the bitmap itself, which
    // is why IsDormant is checked before it.
    auto same = [&](TBitmap& b) {
        win16::BitmapPixels px = win16::bitmap_pixels(b.Handle());
        return px.width == 23 && px.height == 13 && std::equal(want.begin(), want.end(), px.pixels);
    };
    using Use = void (*)(TBitmap&);
    // Each entry is one way of needing the pixels: the handle, the canvas, a copy out and back,
    // and a save and reload.
    const Use uses[] = {
        [](TBitmap& b) { (void)b.Handle(); },
        [](TBitmap& b) { (void)b.Canvas()->Handle(); },
        [](TBitmap& b) {
            TBitmap copy;
            copy.Assign(&b);
            b.Assign(&copy);
        },
        [](TBitmap& b) {
            TMemoryStream s;
            b.SaveToStream(&s);
            s.SetPosition(0);
            b.LoadFromStream(&s);
        },
    };
    for (Use use : uses) {
        TBitmap b;
        b.SetHandle(win16::create_bitmap(23, 13, want.data()));
        (void)b.Canvas()->Handle();  // selected into the bitmap's own context, which lets it go
        // Counted after the canvas has been used, so that what it created is already in the number
        // and only the bitmap can make a difference.
        const int objects = win16::gdi_object_count();
        b.SetOnChange(counter());
        b.Dormant();
        EXPECT_EQ(b.IsDormant(), GetParam().sleeps);
        // One object fewer when it sleeps. In the 299 colour case the bitmap keeps its handle and
        // the count stays.
        EXPECT_EQ(win16::gdi_object_count(), objects - (GetParam().sleeps ? 1 : 0));
        EXPECT_EQ(changes, 0) << "the picture did not change";
        // Emptiness and size must still be answered right after Dormant, before anything has asked
        // for the pixels.
        EXPECT_FALSE(b.Empty());
        EXPECT_EQ(b.Width(), 23);
        EXPECT_EQ(b.Height(), 13);
        use(b);
        EXPECT_FALSE(b.IsDormant());
        EXPECT_TRUE(same(b));
        // Assigning and loading raise notices of their own, which must not count against the next
        // use.
        changes = 0;
    }
}

// The cases sit on the limits: 16 colours are the most a half byte can index, 17 need a whole
// byte, 256 are the most a byte can index, and 299 are too many. The names become part of the test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Colours, SleepingBitmap,
                         ::testing::Values(SleepCase{"one", 1, true}, SleepCase{"sixteen", 16, true},
                                           SleepCase{"seventeen", 17, true}, SleepCase{"all_256", 256, true},
                                           SleepCase{"more_than_256", 299, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pictures, ASleepingBitmapEmptiedOrReplacedLeavesNoGdiObjectBehind) {
    const std::vector<machine::Pixel> px(6, 0x123456u);
    const int objects = win16::gdi_object_count();
    {
        TBitmap b;
        b.SetHandle(win16::create_bitmap(3, 2, px.data()));
        b.Dormant();
        // Emptied while asleep, when there is a stored picture to drop but no GDI bitmap to
        // delete.
        b.SetHandle(HBITMAP{});
        EXPECT_TRUE(b.Empty());
        EXPECT_EQ(b.Width(), 0);
        b.SetHandle(win16::create_bitmap(3, 2, px.data()));
        b.Dormant();
        // Resizing needs the old pixels, so it has to wake the bitmap. Pixel 2,1 is the last of
        // the old 3 x 2 picture and stays, while column 3 is new and white.
        b.SetSize(4, 2);
        EXPECT_EQ(pixel(b, 2, 1), 0x123456u);
        EXPECT_EQ(pixel(b, 3, 1), 0xFFFFFFu);
        b.Dormant();
        // There is no handle to hand over during sleep, so the release must make one first.
        HBITMAP h = b.ReleaseHandle();
        EXPECT_TRUE(b.Empty());
        EXPECT_EQ(win16::bitmap_pixels(h).at(1, 1), 0x123456u) << "handed over awake";
        // The caller owns the released bitmap. Without this the final count would be one too high.
        DeleteObject(h);
        b.SetHandle(win16::create_bitmap(3, 2, px.data()));
        // Goes out of scope asleep, so the destructor is covered in that state too.
        b.Dormant();
    }
    EXPECT_EQ(win16::gdi_object_count(), objects);
}

TEST_F(Pictures, ABitmapSelectedElsewhereStaysAwake) {
    const std::vector<machine::Pixel> px(4, 0x00FF00u);
    TBitmap b;
    b.SetHandle(win16::create_bitmap(2, 2, px.data()));
    HDC dc = CreateCompatibleDC(HDC{});
    // GDI does not delete a bitmap that is selected into a context, so Dormant must leave this one
    // as it is.
    HBITMAP old = SelectObject(dc, b.Handle());
    b.Dormant();
    EXPECT_FALSE(b.IsDormant());
    // Deselects the bitmap before the context goes, so that its owner can use and delete it again.
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(pixel(b, 1, 1), 0x00FF00u);
}

}  // namespace
