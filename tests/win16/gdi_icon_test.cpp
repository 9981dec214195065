// Icons drawn through GDI: AND/XOR masks, copies that outlive their original, and the picture accessor.
#include "system/win16/UserIcons.h"
#include "tests/win16/gdi_test_canvas.h"

namespace {

using namespace gdi_test;
using IconTest = Fresh;

// A 4 x 2 icon: column 0 transparent, 1 black, 2 inverts (AND 1, XOR white), 3 red; row 1 the same.
HICON four_kinds() {
    // Mask rows are padded to whole words, so each 4-pixel row takes one byte of mask and one of
    // padding. The leftmost pixel is the top bit: 0xA0 is 1010 0000, which sets columns 0 and 2.
    const BYTE and_bits[] = {0xA0, 0x00, 0xA0, 0x00};  // columns 0 and 2 keep the screen
    // Four pixels of 3 bytes fill 12 bytes, already an even count, so these rows carry no padding.
    const BYTE xor_bits[] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF,  // B, G, R; 12 bytes per row
                             0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF};
    return CreateIcon(HINSTANCE{1}, 4, 2, 1, 24, and_bits, xor_bits);
}

TEST_F(IconTest, DrawIconAndsTheMaskThenXorsTheColour) {
    constexpr Pixel screen = 0x336699;
    Canvas c(6, 4, screen);
    HICON icon = four_kinds();
    ASSERT_NE(icon, HICON{});
    DrawIcon(c.dc, 1, 1, icon);
    // The canvas is one pixel larger than the icon on every side, so drawing outside its bounds
    // would show. In column 2 the screen 0x336699 inverts to 0xCC9966.
    EXPECT_TRUE(same_picture(c.picture(), draw(6, 4, [](int x, int y) -> Pixel {
        if (x < 1 || x > 4 || y < 1 || y > 2) return screen;
        switch (x - 1) {
        case 0: return screen;
        case 1: return 0x000000;
        case 2: return screen ^ 0xFFFFFF;
        default: return 0xFF0000;
        }
    }), 6));
    DestroyIcon(icon);
}

TEST_F(IconTest, IconImageMarksTransparentPixelsAndCopiesOutliveTheOriginal) {
    int before = win16::icon_count();
    HICON icon = four_kinds();
    HICON copy = CopyIcon(HINSTANCE{1}, icon);
    ASSERT_NE(copy, icon);
    EXPECT_EQ(win16::icon_count(), before + 2);
    EXPECT_EQ(DestroyIcon(icon), TRUE);
    EXPECT_FALSE(win16::is_icon(icon));
    win16::IconImage img = win16::icon_image(copy);
    ASSERT_EQ(img.width, 4);
    // The top byte tells black from transparent: both have colour 0, but an opaque pixel carries
    // 0xFF there.
    EXPECT_EQ(img.at(0, 0), 0x00000000u);
    EXPECT_EQ(img.at(1, 0), 0xFF000000u);
    EXPECT_EQ(img.at(2, 1), 0xFFFFFFFFu) << "an inverting pixel shows in its colour";
    EXPECT_EQ(img.at(3, 1), 0xFFFF0000u);
    EXPECT_EQ(DestroyIcon(copy), TRUE);
    EXPECT_EQ(DestroyIcon(copy), FALSE);
    EXPECT_EQ(win16::icon_count(), before);
    EXPECT_EQ(win16::icon_image(copy).width, 0);
}

TEST_F(IconTest, CreateIconRefusesWhatItCannotHold) {
    // Eight bytes are enough for either 2 x 2 layout below, so each call is refused for one
    // argument alone: zero width, 4 bits per pixel, or no AND mask.
    const BYTE bits[8] = {};
    EXPECT_EQ(CreateIcon(HINSTANCE{1}, 0, 2, 1, 1, bits, bits), HICON{});
    EXPECT_EQ(CreateIcon(HINSTANCE{1}, 2, 2, 1, 4, bits, bits), HICON{});
    EXPECT_EQ(CreateIcon(HINSTANCE{1}, 2, 2, 1, 1, nullptr, bits), HICON{});
    EXPECT_EQ(win16::icon_count(), 0);
}

}  // namespace
