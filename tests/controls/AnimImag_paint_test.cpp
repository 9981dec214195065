// The animated image's frames on the surface: geometry, placement, opacity, sizing, the picture copy and the palette.
#include "controls/AnimImag.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/controls/Strips.h"

namespace {

using namespace control_pictures;
using strips::AnimTest;
using strips::frame_colour;

// The control's area as the rules place a frame: `colour(fx, fy)` of the frame's own pixel where
// the destination rectangle covers the control, the parent's background elsewhere.
Picture placed(int width, int height, TRect dest, int fw, int fh, const std::function<Pixel(int, int)>& colour) {
    Picture p(width, height, sentinel);
    for (int y = std::max<int>(dest.top, 0); y < std::min<int>(dest.bottom, height); ++y)
        for (int x = std::max<int>(dest.left, 0); x < std::min<int>(dest.right, width); ++x) {
            // Whole pixels repeated or dropped when the sizes differ.
            const int fx = (x - dest.left) * fw / (dest.right - dest.left);
            const int fy = (y - dest.top) * fh / (dest.bottom - dest.top);
            p.set(x, y, colour(fx, fy));
        }
    return p;
}

using AnimPaint = AnimTest;

TEST_F(AnimPaint, NewControlHasItsDefaults) {
    TAnimImage a(nullptr);
    EXPECT_EQ(a.Width(), 105);
    EXPECT_EQ(a.Height(), 105);
    EXPECT_EQ(a.ImageCount(), 1);
    EXPECT_EQ(a.CurrentFrame(), 0);
    EXPECT_FALSE(a.Continuous());
    EXPECT_EQ(a.FrameTimer(), nullptr);
    EXPECT_EQ(a.Interval(), 10);
    EXPECT_EQ(a.Direction(), DForward);
    EXPECT_FALSE(a.AutoSize());
    EXPECT_FALSE(a.Stretch());
    EXPECT_FALSE(a.Center());
    ASSERT_NE(a.Picture(), nullptr);
    EXPECT_TRUE(a.Picture()->Empty());
    EXPECT_EQ(a.ComponentCount(), 0) << "a timer exists before the animation starts";
}

// 100 columns in 3 frames: 33 each at 0, 33 and 66; column 99 belongs to no frame.
TEST_F(AnimPaint, StripOfHundredColumnsInThreeFramesShowsThirtyThreeEach) {
    TAnimImage* a = place(10, 10, 40, 8);
    a->SetImageCount(3);
    a->SetPicture(strips::strip(100, 8, 3).get());
    for (int frame = 0; frame < 3; ++frame) {
        machine.pump();
        EXPECT_EQ(a->CurrentFrame(), frame);
        const Picture expected =
            placed(40, 8, Rect(0, 0, 33, 8), 33, 8, [&](int, int) { return frame_colour(frame); });
        EXPECT_TRUE(same_picture(expected, shown(*a))) << "frame " << frame;
        a->AdvanceFrame(a);
    }
    EXPECT_EQ(a->CurrentFrame(), 0);
}

struct CountCase {
    const char* name;
    Integer written, stored;
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class ImageCounts : public AnimTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ImageCounts, BelowOneIsStoredAsOneAndShowsFrameZero) {
    TAnimImage* a = animation(4);
    a->AdvanceFrame(a);
    a->AdvanceFrame(a);
    a->SetImageCount(GetParam().written);
    machine.pump();
    EXPECT_EQ(a->ImageCount(), GetParam().stored);
    EXPECT_EQ(a->CurrentFrame(), 0);
    // One frame: the whole 32-column strip at its own size, of which the control shows frame 0's columns.
    EXPECT_EQ(frame_on_show(*a), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageCounts,
                         ::testing::Values(CountCase{"Zero", 0, 1}, CountCase{"Negative", -5, 1},
                                           CountCase{"One", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// 16 frames of 4 columns; frame 10 on show. Lowering the count widens the frames over the same strip.
TEST_F(AnimPaint, LoweringTheCountBelowTheFrameOnShowGoesBackToFrameZero) {
    TAnimImage* a = animation(16, 4, 4);
    for (int i = 0; i < 10; ++i) a->AdvanceFrame(a);
    ASSERT_EQ(a->CurrentFrame(), 10);
    a->SetImageCount(12);
    EXPECT_EQ(a->CurrentFrame(), 10);
    // 64 / 12 = 5 columns a frame; frame 10 starts at column 50, inside the old frame 12.
    EXPECT_EQ(frame_on_show(*a), 12);
    a->SetImageCount(4);
    EXPECT_EQ(a->CurrentFrame(), 0);
    EXPECT_EQ(frame_on_show(*a), 0);
}

struct OpacityCase {
    int width, height;
    bool opaque;
};

TEST_F(AnimPaint, OpaqueExactlyWhenTheFrameCoversTheControl) {
    for (const OpacityCase& c : {OpacityCase{32, 32, true}, {33, 32, false}, {32, 31, false}}) {
        TAnimImage* a = place(10, 10, c.width, c.height);
        a->SetImageCount(16);
        a->SetPicture(strips::strip(512, 32, 16).get());
        EXPECT_EQ((a->ControlStyle() & csOpaque) != 0, c.opaque) << c.width << " x " << c.height;
        delete a;
    }
}

TEST_F(AnimPaint, AutoSizeTakesTheFrameSizeAtTheSamePlace) {
    TAnimImage* a = place(7, 5, 105, 105);
    a->SetAutoSize(true);
    EXPECT_EQ(a->BoundsRect(), Bounds(7, 5, 105, 105)) << "an empty strip changed the size";
    a->SetImageCount(16);
    a->SetPicture(strips::strip(512, 32, 16).get());
    EXPECT_EQ(a->BoundsRect(), Bounds(7, 5, 32, 32));
    EXPECT_NE(a->ControlStyle() & csOpaque, 0);
    // A change made through the picture itself counts too.
    a->Picture()->SetSize(256, 20);
    EXPECT_EQ(a->BoundsRect(), Bounds(7, 5, 16, 20));
}

TEST_F(AnimPaint, StretchFillsTheControlEvenWhenCentred) {
    TAnimImage* a = place(10, 10, 20, 10);
    a->SetImageCount(2);
    // Frame 0 is a 5 x 5 picture of its own coordinates, so scaling shows.
    a->SetPicture(strips::bitmap(10, 5, [](int x, int y) { return rgb(10 * x, 10 * y, 99); }).get());
    a->SetCenter(true);
    a->SetStretch(true);
    machine.pump();
    const Picture expected =
        placed(20, 10, Rect(0, 0, 20, 10), 5, 5, [](int fx, int fy) { return rgb(10 * fx, 10 * fy, 99); });
    EXPECT_TRUE(same_picture(expected, shown(*a)));
}

struct CenterCase {
    const char* name;
    int width, height, fw, fh;
    TRect dest;  // (width - fw) / 2 truncated toward zero
};
void PrintTo(const CenterCase& c, std::ostream* os) { *os << c.name; }

class Centring : public AnimTest, public ::testing::WithParamInterface<CenterCase> {};

TEST_P(Centring, FrameSitsAtHalfTheDifferenceTruncatedTowardZero) {
    const CenterCase& c = GetParam();
    TAnimImage* a = place(20, 20, c.width, c.height);
    a->SetImageCount(2);
    // Every column of frame 0 its own colour, so an offset of -1 and -2 look different.
    const auto colour = [](int x, int y) { return rgb(15 * x, 20 * y, 7); };
    a->SetPicture(strips::bitmap(2 * c.fw, c.fh, colour).get());
    a->SetCenter(true);
    machine.pump();
    EXPECT_TRUE(same_picture(placed(c.width, c.height, c.dest, c.fw, c.fh, colour), shown(*a)));
}

INSTANTIATE_TEST_SUITE_P(Cases, Centring,
                         ::testing::Values(CenterCase{"WiderFrameOverhangsBothSides", 10, 6, 13, 4, Rect(-1, 1, 12, 5)},
                                           CenterCase{"OddDifferenceRoundsDown", 10, 9, 7, 4, Rect(1, 2, 8, 6)},
                                           CenterCase{"TallerFrame", 8, 3, 4, 6, Rect(2, -1, 6, 5)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimPaint, WithoutStretchOrCenterTheFrameSitsTopLeft) {
    TAnimImage* a = place(10, 10, 12, 9);
    a->SetImageCount(2);
    a->SetPicture(strips::strip(10, 4, 2).get());
    machine.pump();
    EXPECT_TRUE(same_picture(placed(12, 9, Rect(0, 0, 5, 4), 5, 4, [](int, int) { return frame_colour(0); }),
                             shown(*a)));
}

TEST_F(AnimPaint, PictureIsACopyAndNullEmptiesIt) {
    TAnimImage* a = animation(2);
    auto mine = strips::strip(16, 6, 2);
    a->SetPicture(mine.get());
    EXPECT_NE(a->Picture(), mine.get());
    mine->SetSize(4, 4);
    EXPECT_EQ(a->Picture()->Width(), 16);
    a->SetPicture(nullptr);
    EXPECT_TRUE(a->Picture()->Empty());
    machine.pump();
    // Nothing of a picture is drawn any more; the parent's background shows.
    EXPECT_TRUE(same_picture(Picture(8, 6, sentinel), shown(*a)));
}

TEST_F(AnimPaint, CopiesWithTheCanvasCopyMode) {
    TAnimImage* a = animation(2);
    a->Canvas()->SetCopyMode(cmNotSrcCopy);
    a->Repaint();
    EXPECT_EQ(at(*a, 3, 3), frame_colour(0) ^ 0xFFFFFF);
}

TEST_F(AnimPaint, PaletteIsThePictures) {
    TAnimImage* a = animation(2);
    EXPECT_EQ(a->GetPalette(), HPALETTE{});
    LOGPALETTE lp;
    lp.palNumEntries = 2;
    lp.palPalEntry[1] = {255, 0, 0, 0};
    auto mine = strips::strip(16, 6, 2);
    mine->SetPalette(CreatePalette(&lp));
    a->SetPicture(mine.get());
    EXPECT_NE(a->GetPalette(), HPALETTE{});
    EXPECT_EQ(a->GetPalette(), a->Picture()->Palette());
}

// In a designer a dashed outline of the bounds comes first, the inside left alone, and the
// frame drawn over it.
TEST_F(AnimPaint, DesignOutlineIsDashedAndHollow) {
    TAnimImage* a = place(10, 10, 20, 20);
    a->SetImageCount(2);
    a->SetPicture(strips::strip(16, 8, 2).get());
    a->SetDesigning(true);
    a->Invalidate();
    machine.pump();
    int black = 0, other = 0;
    for (int y = 0; y < 20; ++y) (at(*a, 19, y) == 0 ? black : other) += 1;
    EXPECT_GT(black, 0) << "no outline on the right edge";
    EXPECT_GT(other, 0) << "the outline is not dashed";
    EXPECT_EQ(at(*a, 14, 14), sentinel) << "the brush filled the inside";
    EXPECT_EQ(at(*a, 0, 0), frame_colour(0)) << "the frame goes over the outline";
}

}  // namespace
