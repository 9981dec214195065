// The meter's writers seen on the surface: what a rising, falling, clamped or repeated value draws, and ignored sizes.
#include "controls/W95Meter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/controls/ControlHost.h"

namespace {

using namespace control_pictures;
using control_host::HostTest;

constexpr Pixel marker = rgb(255, 0, 255);
// Positions in a new 100 x 18 meter: inside segment 5 (x 44..51), in the gap after it, beyond the
// last segment that fits (x 92..95), and on the frame's ring.
constexpr int in_segment_5 = 46, in_gap_5 = 52, beyond_last = 93;

Pixel btn_face() { return win16::to_pixel(GetSysColor(COLOR_BTNFACE)); }

class MeterWriters : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        m = new TW95Meter(host.get());
        m->SetParent(host.get());
        m->SetBounds(10, 20, 100, 18);
        machine.pump();
    }
    Picture meter_picture(int lit) {
        MeterLook look;
        look.background = btn_face();
        look.lit = lit;
        return draw_meter(look);
    }
    void mark(int x) { paint_at(*m, x, 8, marker); }
    Pixel seen(int x) { return at(*m, x, 8); }

    TW95Meter* m = nullptr;
};

TEST_F(MeterWriters, RisingValueAddsSegmentsWithoutErasing) {
    m->SetPercent(30);
    for (int x : {in_segment_5, in_gap_5, beyond_last}) mark(x);
    paint_at(*m, 50, 0, marker);
    m->SetPercent(60);
    EXPECT_EQ(m->Percent(), 60);
    EXPECT_EQ(seen(in_segment_5), navy);
    EXPECT_EQ(seen(in_gap_5), marker);
    EXPECT_EQ(seen(beyond_last), marker);
    EXPECT_EQ(at(*m, 50, 0), marker) << "the frame was drawn again";
    EXPECT_EQ(seen(61), navy) << "segment 6 (x 54..61) missing";
    EXPECT_EQ(seen(64), btn_face()) << "segment 7 drawn at 60 %";
}

TEST_F(MeterWriters, FallingValueRepaintsEverythingThenTheFewerSegments) {
    m->SetPercent(80);
    for (int x : {in_segment_5, in_gap_5, beyond_last}) mark(x);
    m->SetPercent(30);
    EXPECT_TRUE(same_picture(HostTest::framed(meter_picture(3), 1), shown(*m, 1)));
}

// Clamping comes after the falling test and before the redraw decision.
struct ClampCase {
    const char* name;
    Integer before, written, stored;
    bool full_repaint;
};
void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

class MeterClamping : public MeterWriters, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(MeterClamping, StoresTheClampedValueAndRedrawsAsTheRulesSay) {
    const ClampCase& c = GetParam();
    m->SetPercent(c.before);
    mark(in_gap_5);
    mark(in_segment_5);
    m->SetPercent(c.written);
    EXPECT_EQ(m->Percent(), c.stored);
    EXPECT_EQ(seen(in_gap_5), c.full_repaint ? btn_face() : marker);
    // Percent 50 and up light segment 5; after a full paint at 0 it shows background.
    EXPECT_EQ(seen(in_segment_5), c.stored >= 50 ? navy : btn_face());
    if (c.full_repaint) {
        EXPECT_TRUE(same_picture(meter_picture(c.stored == 0 ? 0 : c.stored / 10), shown(*m)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeterClamping,
    ::testing::Values(ClampCase{"AboveHundredIsRisingAndStoresHundred", 50, 150, 100, false},
                      // Not a repeat: 150 differs from the stored 100, so the segments go on again.
                      ClampCase{"AboveHundredOverHundredDrawsTheSegmentsAgain", 100, 150, 100, false},
                      ClampCase{"NegativeStoresZeroAndClearsTheMeter", 50, -5, 0, true},
                      ClampCase{"ZeroClearsTheMeter", 50, 0, 0, true},
                      ClampCase{"NegativeFromZeroIsFallingAndStoresZero", 0, -5, 0, true},
                      ClampCase{"FallingToFifty", 80, 50, 50, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeterWriters, UnchangedValueDrawsNothing) {
    m->SetPercent(100);
    paint_surface(marker);
    m->SetPercent(100);
    for (int y = 0; y < surface().height(); ++y)
        for (int x = 0; x < surface().width(); ++x)
            ASSERT_EQ(surface().at(x, y), marker) << "touched at " << x << "," << y;
}

// In a form designer every change of value repaints the whole control.
TEST_F(MeterWriters, RisingValueRepaintsEverythingWhileDesigning) {
    m->SetPercent(30);
    m->SetDesigning(true);
    mark(beyond_last);
    m->SetPercent(60);
    EXPECT_TRUE(same_picture(meter_picture(6), shown(*m)));
}

struct ValueWriter {
    const char* name;
    std::function<void(TW95Meter&)> write_same;
    std::function<void(TW95Meter&)> write_ignored;  // null when every other value is taken
    std::function<void(TW95Meter&)> write_new;
    MeterLook after;  // the picture after the new value, lit at 50 %
};
void PrintTo(const ValueWriter& w, std::ostream* os) { *os << w.name; }

MeterLook look_at_50(std::function<void(MeterLook&)> change) {
    MeterLook look;
    look.background = btn_face();
    look.lit = 5;
    change(look);
    return look;
}

class MeterSettings : public MeterWriters, public ::testing::WithParamInterface<ValueWriter> {};

// Equal and ignored values draw nothing and leave the value; a new one repaints the whole meter.
TEST_P(MeterSettings, OnlyANewAcceptedValueRepaints) {
    const ValueWriter& w = GetParam();
    m->SetPercent(50);
    paint_surface(marker);
    w.write_same(*m);
    if (w.write_ignored) w.write_ignored(*m);
    for (int y = 0; y < surface().height(); ++y)
        for (int x = 0; x < surface().width(); ++x)
            ASSERT_EQ(surface().at(x, y), marker) << "touched at " << x << "," << y;
    EXPECT_EQ(m->SegmentWidth(), 8);
    EXPECT_EQ(m->SegmentGap(), 2);
    w.write_new(*m);
    EXPECT_TRUE(same_picture(draw_meter(w.after), shown(*m)));
    EXPECT_EQ(at(*m, -1, -1), marker) << "drew outside the meter";
}

INSTANTIATE_TEST_SUITE_P(
    Writers, MeterSettings,
    ::testing::Values(
        ValueWriter{"SegmentWidth", [](TW95Meter& m) { m.SetSegmentWidth(8); },
                    [](TW95Meter& m) {
                        m.SetSegmentWidth(0);
                        m.SetSegmentWidth(-3);
                    },
                    [](TW95Meter& m) { m.SetSegmentWidth(5); },
                    // Step 7: capacity 14, lit 7.
                    look_at_50([](MeterLook& l) { l.segment_width = 5, l.lit = 7; })},
        ValueWriter{"SegmentGap", [](TW95Meter& m) { m.SetSegmentGap(2); },
                    [](TW95Meter& m) {
                        m.SetSegmentGap(0);
                        m.SetSegmentGap(-1);
                    },
                    [](TW95Meter& m) { m.SetSegmentGap(4); },
                    // Step 12: capacity 8, lit 4.
                    look_at_50([](MeterLook& l) { l.gap = 4, l.lit = 4; })},
        ValueWriter{"SegmentColor", [](TW95Meter& m) { m.SetSegmentColor(clNavy); }, nullptr,
                    [](TW95Meter& m) { m.SetSegmentColor(clYellow); },
                    look_at_50([](MeterLook& l) { l.segment = rgb(255, 255, 0); })},
        ValueWriter{"BackGroundColor", [](TW95Meter& m) { m.SetBackGroundColor(clBtnFace); }, nullptr,
                    [](TW95Meter& m) { m.SetBackGroundColor(clBlue); },
                    look_at_50([](MeterLook& l) { l.background = rgb(0, 0, 255); })},
        ValueWriter{"EdgeStyle", [](TW95Meter& m) { m.SetEdgeStyle(st95Lowered); }, nullptr,
                    [](TW95Meter& m) { m.SetEdgeStyle(st95None); },
                    look_at_50([](MeterLook& l) { l.style = 0; })}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
