// The meter's pictures: frame ring, background and segment placement and counts, against pictures drawn from its rules.
#include "controls/W95Meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/controls/ControlHost.h"

namespace {

using namespace control_pictures;
using control_host::HostTest;

Pixel btn_face() { return win16::to_pixel(GetSysColor(COLOR_BTNFACE)); }

class MeterPaint : public HostTest {
protected:
    TW95Meter* place(int width, int height) {
        auto* m = new TW95Meter(host.get());
        m->SetParent(host.get());
        m->SetBounds(10, 20, width, height);
        machine.pump();
        return m;
    }
    // Repaints the meter the way its parent does when the area is uncovered.
    void repaint(TW95Meter* m) {
        m->Invalidate();
        machine.pump();
    }
};

TEST_F(MeterPaint, NewMeterHasItsDefaults) {
    TW95Meter* m = place(100, 18);
    TW95Meter fresh(nullptr);
    EXPECT_EQ(fresh.Width(), 100);
    EXPECT_EQ(fresh.Height(), 18);
    EXPECT_EQ(m->Percent(), 0);
    EXPECT_EQ(m->BackGroundColor(), clBtnFace);
    EXPECT_EQ(m->SegmentColor(), clNavy);
    EXPECT_EQ(m->SegmentWidth(), 8);
    EXPECT_EQ(m->SegmentGap(), 2);
    EXPECT_EQ(m->EdgeStyle(), st95Lowered);
}

// The segments of a new meter at 100, read straight off the surface: nine of them, the tenth
// (94..101) crossing the margin and left out.
TEST_F(MeterPaint, NewMeterAtHundredShowsNineSegmentsAtTheirColumns) {
    TW95Meter* m = place(100, 18);
    m->SetPercent(100);
    for (int i = 0; i < 9; ++i) {
        const int x1 = 4 + 10 * i, x2 = 11 + 10 * i;
        EXPECT_EQ(at(*m, x1, 4), navy) << "segment " << i + 1 << " left top";
        EXPECT_EQ(at(*m, x2, 13), navy) << "segment " << i + 1 << " right bottom";
        EXPECT_EQ(at(*m, x1 - 1, 4), btn_face()) << "before segment " << i + 1;
        EXPECT_EQ(at(*m, x2 + 1, 13), btn_face()) << "after segment " << i + 1;
        EXPECT_EQ(at(*m, x1, 3), btn_face()) << "above segment " << i + 1;
        EXPECT_EQ(at(*m, x1, 14), btn_face()) << "below segment " << i + 1;
    }
    for (int x = 92; x <= 98; ++x) EXPECT_EQ(at(*m, x, 8), btn_face()) << "column " << x;
}

// Each corner goes to the edge drawn last there; the bottom edge stops before its end point, so
// the bottom-left corner keeps the left edge's colour.
TEST_F(MeterPaint, FrameRingCornersFollowTheDrawingOrder) {
    struct Case {
        StyleType style;
        Pixel first, second;
    };
    for (const Case& c : {Case{st95Lowered, gray, white}, Case{st95Raised, white, gray}}) {
        TW95Meter* m = place(100, 18);
        m->SetEdgeStyle(c.style == st95Lowered ? st95Raised : st95Lowered);
        m->SetEdgeStyle(c.style);
        const std::string style = "style " + std::to_string(int(c.style));
        EXPECT_EQ(at(*m, 0, 0), c.first) << style << " top-left";
        EXPECT_EQ(at(*m, 98, 0), c.first) << style << " top row";
        EXPECT_EQ(at(*m, 99, 0), c.second) << style << " top-right";
        EXPECT_EQ(at(*m, 99, 17), c.second) << style << " bottom-right";
        EXPECT_EQ(at(*m, 0, 17), c.first) << style << " bottom-left";
        EXPECT_EQ(at(*m, 1, 17), c.second) << style << " bottom row";
        EXPECT_EQ(at(*m, 0, 16), c.first) << style << " left column";
        EXPECT_EQ(at(*m, 99, 1), c.second) << style << " right column";
        for (auto [x, y] : {std::pair{1, 1}, {98, 1}, {1, 16}, {98, 16}, {2, 2}})
            EXPECT_EQ(at(*m, x, y), btn_face()) << style << " inside at " << x << "," << y;
        delete m;
    }
}

struct PaintCase {
    const char* name;
    int width, height;
    int style;
    Integer segment_width, gap;
    Integer percent;
    int lit;  // worked out by hand from capacity and percent
};
void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.name; }

class MeterPictures : public MeterPaint, public ::testing::WithParamInterface<PaintCase> {};

// Drawn twice: by the rising write alone over the frame, and by a full repaint; both must give
// the picture of the rules, and nothing outside the meter may change.
TEST_P(MeterPictures, RisingWriteAndRepaintBothDrawThePicture) {
    const PaintCase& c = GetParam();
    TW95Meter* m = place(c.width, c.height);
    m->SetEdgeStyle(StyleType(c.style));
    m->SetSegmentWidth(c.segment_width);
    m->SetSegmentGap(c.gap);
    m->SetPercent(c.percent);
    MeterLook look;
    look.width = c.width, look.height = c.height, look.style = c.style;
    look.background = btn_face();
    look.segment_width = c.segment_width, look.gap = c.gap, look.lit = c.lit;
    const Picture expected = HostTest::framed(draw_meter(look), 2);
    EXPECT_TRUE(same_picture(expected, shown(*m, 2))) << "after the write";
    repaint(m);
    EXPECT_TRUE(same_picture(expected, shown(*m, 2))) << "after a repaint";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeterPictures,
    ::testing::Values(
        // Capacity 10, lit 10, the tenth beyond the margin.
        PaintCase{"NewAt100", 100, 18, 1, 8, 2, 100, 10},
        PaintCase{"NewAt86", 100, 18, 1, 8, 2, 86, 9},
        // The main window's meter: capacity 28, all fit.
        PaintCase{"MainAt1", 230, 21, 1, 6, 2, 1, 0},
        PaintCase{"MainAt2", 230, 21, 1, 6, 2, 2, 1},
        PaintCase{"MainAt50", 230, 21, 1, 6, 2, 50, 14},
        PaintCase{"MainAt100", 230, 21, 1, 6, 2, 100, 28},
        // Exact halves go to the even neighbour.
        PaintCase{"HalfAt5", 100, 18, 1, 8, 2, 5, 0},
        PaintCase{"HalfAt15", 100, 18, 1, 8, 2, 15, 2},
        PaintCase{"HalfAt25", 100, 18, 1, 8, 2, 25, 2},
        PaintCase{"HalfAt35", 100, 18, 1, 8, 2, 35, 4},
        // 59 % of 50 is just below 29.5 in extended precision.
        PaintCase{"Capacity50At59", 500, 18, 1, 8, 2, 59, 29},
        // Vertical: capacity 10, the tenth would start at row -2.
        PaintCase{"VerticalAt100", 18, 100, 1, 8, 2, 100, 10},
        PaintCase{"VerticalAt40", 18, 100, 1, 8, 2, 40, 4},
        PaintCase{"SquareFillsUpwards", 40, 40, 1, 8, 2, 100, 4},
        PaintCase{"NoFrame", 100, 18, 0, 8, 2, 100, 10},
        PaintCase{"Raised", 100, 18, 2, 8, 2, 30, 3},
        PaintCase{"StyleByte7DrawsRaised", 100, 18, 7, 8, 2, 50, 5},
        // Capacity 0: frame and background only.
        PaintCase{"StepLongerThanControl", 100, 18, 1, 120, 2, 100, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The case above only discriminates if double arithmetic really lands on the other side.
TEST(MeterArithmetic, FiftyNinePercentOfFiftyDiffersBetweenDoubleAndExtended) {
    volatile double percent = 59, capacity = 50;
    EXPECT_EQ(std::nearbyint(capacity * (percent / 100.0)), 30.0);
    volatile long double xpercent = 59, xcapacity = 50;
    EXPECT_EQ(std::nearbyintl(xcapacity * (xpercent / 100.0L)), 29.0L);
}

// The background is the scheme's button face, not a fixed grey; the frame's colours stay fixed.
TEST_F(MeterPaint, BackgroundIsTheSchemesButtonFace) {
    const int index = COLOR_BTNFACE;
    const COLORREF teal = RGB(0, 128, 128);
    SetSysColors(1, &index, &teal);
    TW95Meter* m = place(100, 18);
    MeterLook look;
    look.background = rgb(0, 128, 128);
    EXPECT_TRUE(same_picture(draw_meter(look), shown(*m)));
}

TEST_F(MeterPaint, EdgeStyleKeepsAnyByte) {
    TW95Meter* m = place(100, 18);
    m->SetEdgeStyle(StyleType(7));
    EXPECT_EQ(Byte(m->EdgeStyle()), 7);
}

}  // namespace
