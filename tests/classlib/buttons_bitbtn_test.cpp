// TBitBtn: without a glyph it draws exactly as a push button; a glyph shows with its
// transparent colour left out; the standard kinds.
#include <gtest/gtest.h>

#include "system/classlib/Buttons.h"
#include "system/classlib/Forms.h"
#include "system/win16/Gdi.h"
#include "tests/classlib/TestHost.h"
#include "tests/support/HeadlessTest.h"

namespace {

using classlib_test::rgb_pixel;
using classlib_test::THost;

// Puts a push button and a bitmap button on a small headless form and judges them by the pixels
// they paint and by the properties a kind sets. The fixture creates the host and its window before
// each test, put adds a 70 by 31 button to it, and the pixel tests call machine.pump() so that
// painting is done before host->at reads the screen. The buttons take the host as owner and
// parent, and the host is deleted after each test.
class BitBtns : public HeadlessTest {
protected:
    void SetUp() override {
        host = new THost;
        host->SetBounds(0, 0, 200, 50);
        host->Font()->SetName("MS Sans Serif");
        host->Font()->SetHeight(-15);
        host->HandleNeeded();
    }
    void TearDown() override { delete host; }
    template <class B>
    B* put(int left) {
        auto* b = new B(host);
        b->SetBounds(left, 10, 70, 31);
        b->SetCaption("&Hide");
        b->SetParent(host);
        return b;
    }
    THost* host = nullptr;
};

TEST_F(BitBtns, WithoutAGlyphDrawsAsAPushButton) {
    put<TButton>(10);
    TBitBtn* bit = put<TBitBtn>(100);
    bit->SetNumGlyphs(2);
    bit->SetDefault(true);
    // Controls(0) is the TButton because it was parented first. Both buttons are made default so
    // that the two frames can be compared pixel for pixel.
    static_cast<TButton*>(host->Controls(0))->SetDefault(true);
    machine.pump();
    // Counts the differing pixels so that at most five are reported.
    int wrong = 0;
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 70; ++x)
            if (host->at(10 + x, 10 + y) != host->at(100 + x, 10 + y) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << host->at(100 + x, 10 + y)
                              << ", the button's " << host->at(10 + x, 10 + y);
}

TEST_F(BitBtns, GlyphShowsWithoutItsTransparentColour) {
    TBitBtn* bit = put<TBitBtn>(10);
    bit->SetCaption("");
    // 4 x 4: lime frame (the bottom-left colour, so transparent) around a 2 x 2 red square.
    machine::Pixel lime = rgb_pixel(0, 255, 0), red = rgb_pixel(255, 0, 0);
    machine::Pixel pixels[16];
    // i / 4 is the row and i % 4 the column, so 5, 6, 9 and 10 are red and the other twelve are
    // lime.
    for (int i = 0; i < 16; ++i) pixels[i] = (i / 4 == 1 || i / 4 == 2) && (i % 4 == 1 || i % 4 == 2) ? red : lime;
    bit->Glyph()->SetHandle(win16::create_bitmap(4, 4, pixels));
    machine.pump();
    int reds = 0, limes = 0;
    for (int y = 10; y < 41; ++y)
        for (int x = 10; x < 80; ++x) {
            reds += host->at(x, y) == red;
            limes += host->at(x, y) == lime;
        }
    // Four reds are the whole 2 by 2 square: the glyph is neither stretched nor cut off.
    EXPECT_EQ(reds, 4);
    EXPECT_EQ(limes, 0);
    // Centred as one block: the square's top-left at the face's centre less one.
    EXPECT_EQ(host->at(10 + 35 - 1, 10 + 15 - 1 + 0), red);
}

TEST_F(BitBtns, KindsGiveCaptionResultAndKeys) {
    TBitBtn* bit = put<TBitBtn>(10);
    bit->SetKind(bkOK);
    EXPECT_EQ(bit->Caption().str(), "OK");
    EXPECT_EQ(bit->ModalResult(), mrOk);
    EXPECT_TRUE(bit->Default());
    bit->SetKind(bkCancel);
    EXPECT_EQ(bit->ModalResult(), mrCancel);
    EXPECT_TRUE(bit->Cancel());
    EXPECT_FALSE(bit->Default());
    // Going back to the custom kind keeps the caption that bkCancel gave.
    bit->SetKind(bkCustom);
    EXPECT_EQ(bit->Caption().str(), "Cancel");
}

}  // namespace
