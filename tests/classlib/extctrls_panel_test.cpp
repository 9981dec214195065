// TPanel: its rings of bevel and border against pictures drawn from the rule, and the room it
// leaves its aligned children.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "system/classlib/ExtCtrls.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"
#include "tests/classlib/TestHost.h"
#include "tests/support/HeadlessTest.h"

namespace {

using classlib_test::THost;

// Paints panels on a headless host and checks the picture pixel by pixel, then checks where an
// aligned child and a caption end up. sys turns a system colour index into the pixel value that
// host->at returns, so expectations can be written as face, light and shadow. Each BevelCase lists
// the rings it expects from the edge inwards, and the parameterised test works out which ring a
// pixel lies in. The layout and caption tests reuse the same host through a derived fixture.
machine::Pixel sys(int index) { return win16::to_pixel(GetSysColor(index)); }

struct Ring {
    int top_left;  // system colour of the top row and left column
    int bottom_right;
};

// One setting of the four bevel properties and the rings it should paint. Pixels further in than
// the last ring should have the face colour.
struct BevelCase {
    TPanelBevel outer;
    TPanelBevel inner;
    int bevel_width;
    int border_width;
    std::vector<Ring> rings;  // from the edge inwards
    friend void PrintTo(const BevelCase& c, std::ostream* os) {
        *os << "outer " << int(c.outer) << " inner " << int(c.inner) << " width " << c.bevel_width << " border "
            << c.border_width;
    }
};

class PanelBevels : public HeadlessTest, public ::testing::WithParamInterface<BevelCase> {
protected:
    void SetUp() override {
        host = new THost;
        host->SetBounds(0, 0, 80, 60);
        // Red differs from the expected bevel and face colours under the default scheme, so a spot
        // the panel leaves unpainted shows as wrong.
        host->SetColor(clRed);
        host->HandleNeeded();
    }
    // The panels are made with the host as owner, so they go with it.
    void TearDown() override { delete host; }
    THost* host = nullptr;
};

constexpr int face = COLOR_BTNFACE, light = COLOR_BTNHIGHLIGHT, shadow = COLOR_BTNSHADOW;

TEST_P(PanelBevels, DrawsEachRingLightOrDarkAndFillsTheRestWithColor) {
    const BevelCase& c = GetParam();
    auto* panel = new TPanel(host);
    panel->SetBounds(5, 5, 40, 30);
    panel->SetCaption("");
    panel->SetBevelOuter(c.outer);
    panel->SetBevelInner(c.inner);
    panel->SetBevelWidth(Integer(c.bevel_width));
    panel->SetBorderWidth(Integer(c.border_width));
    panel->SetParent(host);
    machine.pump();
    int w = 40, h = 30, wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The distance to the nearest edge is the ring number: 1,5 gives min(1, 5, 38, 24) =
            // 1, the second ring from outside.
            int k = std::min({x, y, w - 1 - x, h - 1 - y});
            int want = face;
            if (k < int(c.rings.size())) {
                // The strict comparisons give the top-right and bottom-left corners to the dark
                // side's colour, bottom_right. In ring 0, pixel 39,0 fails x < 39 and pixel 0,29
                // fails y < 29.
                bool top_left = (y == k && x < w - 1 - k) || (x == k && y < h - 1 - k);
                want = top_left ? c.rings[std::size_t(k)].top_left : c.rings[std::size_t(k)].bottom_right;
            }
            // The panel lies at 5,5 in the host, hence the offset.
            if (host->at(5 + x, 5 + y) != sys(want) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << host->at(5 + x, 5 + y)
                              << ", want " << sys(want);
        }
}

// A bevel width of 2 repeats its ring, a border of 1 puts a face ring between the two bevels, and
// bvNone adds no ring.
INSTANTIATE_TEST_SUITE_P(
    Settings, PanelBevels,
    ::testing::Values(BevelCase{bvNone, bvLowered, 1, 0, {{shadow, light}}},
                      BevelCase{bvRaised, bvLowered, 1, 0, {{light, shadow}, {shadow, light}}},
                      BevelCase{bvRaised, bvNone, 2, 0, {{light, shadow}, {light, shadow}}},
                      BevelCase{bvLowered, bvRaised, 1, 1, {{shadow, light}, {face, face}, {light, shadow}}},
                      BevelCase{bvNone, bvNone, 1, 0, {}}));

// A separate fixture name for the tests that take no parameter. They use only the host and never
// call GetParam.
class Panels : public PanelBevels {};

TEST_F(Panels, AlignedChildrenLieInsideBevelsAndBorder) {
    auto* panel = new TPanel(host);
    panel->SetBounds(0, 0, 70, 50);
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    panel->SetBevelWidth(2);
    panel->SetBorderWidth(3);
    panel->SetParent(host);
    auto* inner = new TPanel(host);
    inner->SetParent(panel);
    inner->SetAlign(alClient);
    // Outer bevel 2, inner bevel 2 and border 3 take 7 from each side, leaving 70 - 14 = 56 by 50
    // - 14 = 36.
    EXPECT_EQ(inner->Left(), 7);
    EXPECT_EQ(inner->Top(), 7);
    EXPECT_EQ(inner->Width(), 56);
    EXPECT_EQ(inner->Height(), 36);
}

TEST_F(Panels, CaptionIsCentred) {
    auto* panel = new TPanel(host);
    panel->SetBounds(0, 0, 80, 60);
    panel->SetBevelOuter(bvNone);
    // Black text makes the ink easy to find, as the scan below looks for pixels equal to 0.
    panel->Font()->SetColor(clBlack);
    panel->SetCaption("init");
    panel->SetParent(host);
    machine.pump();
    // The limits start outside the panel so that the first ink pixel sets them all. If right is
    // still -1, nothing was drawn.
    int left = 80, right = -1, top = 60, bottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            if (host->at(x, y) == 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no ink";
    // Ink centred in columns 0 to 79 has left + right = 79. The sum may be off by 2, which is one
    // pixel of shift; the rows below allow 4, or two pixels.
    EXPECT_NEAR(left + right, 79, 2) << "ink from " << left << " to " << right;
    EXPECT_NEAR(top + bottom, 59, 4) << "ink from " << top << " to " << bottom;
}

}  // namespace
