// Reading the meter and the animated image: their writers run while loading, in the stored order, and a stored bitmap arrives.
#include <gtest/gtest.h>

#include "system/win16/Gdi.h"
#include "tests/classlib/streaming_form.h"

namespace {

using namespace streaming_test;
using Lines = std::vector<std::string>;

constexpr machine::Pixel red = 0xFF0000, navy = 0x000080;

// 8 x 2: the left half red, the right half blue, so two frames of 4 x 2 tell apart.
std::vector<Byte> two_frame_strip() {
    return bmp_file(8, 2, [](int x, int) { return x < 4 ? 0xFF0000u : 0x0000FFu; });
}

TEST_F(StreamingTest, TheMeterDrawsWhileItIsReadWithoutWaitingForAPaint) {
    read(R"(object Form1: TTestForm
  object Meter1: TW95Meter
    Left = 25
    Top = 50
    Width = 230
    Height = 21
    SegmentWidth = 6
    Percent = 100
  end
end
)");
    ASSERT_NE(form->Meter1, nullptr);
    EXPECT_EQ(form->Meter1->SegmentWidth(), 6);
    EXPECT_EQ(form->Meter1->Percent(), 100);
    // 230 pixels hold 28 steps of 6 + 2; the last segment covers x 220..225 of the meter.
    const machine::Pixel face = win16::to_pixel(GetSysColor(COLOR_BTNFACE));
    const int x0 = 25, y = 50 + 10;
    EXPECT_EQ(at(x0 + 4, y), navy) << std::hex << at(x0 + 4, y);
    EXPECT_EQ(at(x0 + 225, y), navy) << std::hex << at(x0 + 225, y);
    EXPECT_EQ(at(x0 + 226, y), face) << std::hex << at(x0 + 226, y);
    EXPECT_EQ(at(x0 + 0, 50), machine::Pixel(0x808080)) << "the frame's top-left ring";
}

TEST_F(StreamingTest, ContinuousStartsTheTimerWithTheDefaultAndTheIntervalThatFollowsReArmsIt) {
    read(R"(object Form1: TTestForm
  object Anim1: TProbeImage
    ImageCount = 4
    Continuous = True
    Probe = 0
    Interval = 100
    Probe = 0
  end
end
)");
    EXPECT_EQ(journal(), (Lines{"timer 10 due 10, 105x105", "timer 100 due 100, 105x105", "Form1.Loaded loading"}));
    machine.run_for(99);
    EXPECT_EQ(form->Anim1->CurrentFrame(), 0);
    machine.run_for(1);
    EXPECT_EQ(form->Anim1->CurrentFrame(), 1);
}

TEST_F(StreamingTest, AStoredBitmapIsLoadedThroughItsLengthAndArrivesAfterTheImageCount) {
    read(R"(object Form1: TTestForm
  object Anim1: TProbeImage
    Left = 40
    Top = 30
    AutoSize = True
    ImageCount = 2
    Probe = 0
    Picture.Data = )" + hex_block(with_length(two_frame_strip())) + R"(
    Probe = 0
  end
end
)");
    EXPECT_EQ(journal(), (Lines{"timer none, 105x105", "timer none, 4x2", "Form1.Loaded loading"}));
    TBitmap* strip = form->Anim1->Picture();
    ASSERT_EQ(strip->Width(), 8);
    ASSERT_EQ(strip->Height(), 2);
    EXPECT_EQ(strip->Canvas()->Pixels(0, 0), clRed);
    EXPECT_EQ(strip->Canvas()->Pixels(7, 1), clBlue);
    // Frame 0 on show, drawn while loading.
    EXPECT_EQ(at(40, 30), red) << std::hex << at(40, 30);
    EXPECT_EQ(at(43, 31), red) << std::hex << at(43, 31);
    EXPECT_EQ(at(44, 30), machine::Pixel(0xFF00FF)) << "beyond frame 0 the form shows: " << std::hex << at(44, 30);
}

}  // namespace
