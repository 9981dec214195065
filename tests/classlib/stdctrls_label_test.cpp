// TLabel: sizing to its text through the font's extents, alignment inside its width,
// transparency, and its mnemonic.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "system/classlib/StdCtrls.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"
#include "tests/classlib/TestHost.h"
#include "tests/support/HeadlessTest.h"

namespace {

using classlib_test::rgb_pixel;
using classlib_test::THost;

// Checks TLabel's size against GDI and its painting against pixels read back from a host window.
// The host is red, the text black and the label's own background, where a test sets one, yellow,
// so counting three colours tells host, ink and fill apart. Expected sizes are measured with the
// label's own font instead of being written down as numbers. Painting follows machine.pump(), so a
// change has to be pumped before its pixels are read.
constexpr machine::Pixel black = rgb_pixel(0, 0, 0);
constexpr machine::Pixel red = rgb_pixel(255, 0, 0);
constexpr machine::Pixel yellow = rgb_pixel(255, 255, 0);

// Measures on the screen's device context with the label's font selected. The former font is
// selected back before the context is released, so the label's font is not left in it.
SIZE gdi_extent(TFont* font, const std::string& text) {
    HDC dc = GetDC(HWND{});
    HFONT old = SelectObject(dc, font->Handle());
    SIZE size{};
    GetTextExtentPoint(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(HWND{}, dc);
    return size;
}

class Labels : public HeadlessTest {
protected:
    void SetUp() override {
        host = new THost;
        host->SetBounds(0, 0, 200, 60);
        host->SetColor(clRed);
        host->HandleNeeded();
        machine.pump();
    }
    // The labels and the edit are created with the host as owner, so they are destroyed with it.
    void TearDown() override { delete host; }

    // The 65 x 17 bounds are only a start: a label sizes itself to its caption until a test turns
    // AutoSize off.
    TLabel* label(const char* caption, int left = 10, int top = 10) {
        auto* l = new TLabel(host);
        l->Font()->SetName("MS Sans Serif");
        l->Font()->SetHeight(-15);
        l->Font()->SetColor(clBlack);
        l->SetBounds(left, top, 65, 17);
        l->SetCaption(caption);
        l->SetParent(host);
        return l;
    }
    // The columns of the host that hold ink inside rect, as [first, last]; -1, -1 for none.
    std::pair<int, int> ink_columns(const TRect& r) {
        int first = -1, last = -1;
        for (int x = r.left; x < r.right; ++x)
            for (int y = r.top; y < r.bottom; ++y)
                if (host->at(x, y) == black) {
                    // Columns are walked from left to right, so the first hit is the leftmost and
                    // last only grows. -1 can mean none because no column is negative.
                    if (first < 0) first = x;
                    last = x;
                }
        return {first, last};
    }
    // The right and bottom edges are left out, so a whole label counts as exactly Width times
    // Height pixels, which the sum checks below rely on.
    int count(const TRect& r, machine::Pixel p) {
        int n = 0;
        for (int x = r.left; x < r.right; ++x)
            for (int y = r.top; y < r.bottom; ++y) n += host->at(x, y) == p;
        return n;
    }

    THost* host = nullptr;
};

struct SizeCase {
    const char* caption;
    bool show_accel;
    const char* measured;  // what GDI is asked to measure
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << '"' << c.caption << '"'; }
};

class LabelAutoSize : public Labels, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(LabelAutoSize, TakesTheExtentOfItsTextInItsFont) {
    const SizeCase& c = GetParam();
    // Starts from another caption, so that the size must really change, and sets ShowAccelChar
    // before the caption under test.
    TLabel* l = label("x");
    l->SetShowAccelChar(c.show_accel);
    l->SetCaption(c.caption);
    SIZE want = gdi_extent(l->Font(), c.measured);
    EXPECT_EQ(l->Width(), want.cx);
    EXPECT_EQ(l->Height(), want.cy);
}

// With accelerators on, "&File" is measured as "File" and "a&&b" as "a&b"; with them off the
// ampersand counts as text. An empty caption takes the size of one space, so the label keeps a
// line's height.
INSTANTIATE_TEST_SUITE_P(Captions, LabelAutoSize,
                         ::testing::Values(SizeCase{"Hello", true, "Hello"}, SizeCase{"&File", true, "File"},
                                           SizeCase{"&File", false, "&File"}, SizeCase{"a&&b", true, "a&b"},
                                           SizeCase{"", true, " "}, SizeCase{"disk space used by swap file:", true,
                                                                             "disk space used by swap file:"}));

struct EdgeCase {
    TAlignment alignment;
    bool keeps_left;
    friend void PrintTo(const EdgeCase& c, std::ostream* os) { *os << "alignment " << int(c.alignment); }
};

class LabelAutoSizeEdge : public Labels, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(LabelAutoSizeEdge, KeepsLeftUnlessRightJustified) {
    TLabel* l = label("10.0", 100);
    l->SetAlignment(GetParam().alignment);
    // Both edges are noted after the alignment is set and before the text grows, as the alignment
    // decides which of them stays.
    int left = l->Left(), right = l->Left() + l->Width();
    l->SetCaption("12345.6");
    // If the new text were no wider, both edges would stay and the checks below would prove
    // nothing.
    ASSERT_GT(l->Width(), right - left);
    if (GetParam().keeps_left)
        EXPECT_EQ(l->Left(), left);
    else
        EXPECT_EQ(l->Left() + l->Width(), right);
}

INSTANTIATE_TEST_SUITE_P(Alignments, LabelAutoSizeEdge,
                         ::testing::Values(EdgeCase{taLeftJustify, true}, EdgeCase{taCenter, true},
                                           EdgeCase{taRightJustify, false}));

TEST_F(Labels, WithoutAutoSizeTheBoundsStay) {
    TLabel* l = label("");
    // Turned off before the bounds are set; left on, the caption would resize the label to its
    // text.
    l->SetAutoSize(false);
    l->SetBounds(25, 90, 230, 16);
    l->SetCaption("available disk space / MB");
    EXPECT_EQ(l->Width(), 230);
    EXPECT_EQ(l->Height(), 16);
}

TEST_F(Labels, AlignmentPlacesTheTextInsideTheWidth) {
    TLabel* l = label("Wide");
    // Still the extent of the text, as AutoSize is on; it must be read before the label is widened
    // to 120.
    int text_width = l->Width();
    l->SetAutoSize(false);
    l->SetWidth(120);
    TRect area = l->BoundsRect();
    machine.pump();
    int at_left = ink_columns(area).first;
    ASSERT_GE(at_left, area.left);
    l->SetAlignment(taRightJustify);
    machine.pump();
    // Shifts are counted from the ink seen at left alignment, so the blank column a glyph may
    // begin with cancels out. Were the text 30 wide, it would move by 90 here and by 45 when
    // centred.
    EXPECT_EQ(ink_columns(area).first, at_left + 120 - text_width);
    l->SetAlignment(taCenter);
    machine.pump();
    EXPECT_EQ(ink_columns(area).first, at_left + (120 - text_width) / 2);
}

TEST_F(Labels, TransparentPaintsNoBackground) {
    TLabel* l = label("Label1");
    // The colour is set although it must not show: a background painted by mistake would turn up
    // as yellow.
    l->SetColor(clYellow);
    l->SetTransparent(true);
    machine.pump();
    TRect area = l->BoundsRect();
    EXPECT_EQ(count(area, yellow), 0);
    EXPECT_GT(count(area, black), 0);
    // Red and black together fill the area, so no third colour was painted.
    EXPECT_EQ(count(area, red) + count(area, black), l->Width() * l->Height());
}

TEST_F(Labels, OpaqueFillsItsAreaWithColor) {
    TLabel* l = label("Label1");
    l->SetColor(clYellow);
    machine.pump();
    TRect area = l->BoundsRect();
    EXPECT_EQ(count(area, red), 0);
    EXPECT_EQ(count(area, yellow) + count(area, black), l->Width() * l->Height());
}

TEST_F(Labels, TransparentLabelLeavesNoOldTextBehindWhenTheCaptionChanges) {
    TLabel* l = label("WWWWWW");
    // A fixed width keeps the area the same for both captions, so leftovers of the wide text would
    // fall inside it.
    l->SetAutoSize(false);
    l->SetTransparent(true);
    machine.pump();
    TRect area = l->BoundsRect();
    l->SetCaption("i");
    machine.pump();
    auto [first, last] = ink_columns(area);
    EXPECT_LT(last - first, 4) << "ink from " << first << " to " << last;
}

TEST_F(Labels, MnemonicFocusesTheFocusControl) {
    TLabel* l = label("&Name");
    auto* edit = new TEdit(host);
    edit->SetBounds(100, 10, 80, 24);
    edit->SetParent(host);
    l->SetFocusControl(edit);
    // A letter that is not the mnemonic returns 0 and leaves the focus alone; 'n' matches "&Name"
    // whatever its case and returns 1.
    EXPECT_EQ(l->Perform(CM_DIALOGCHAR, 'x', 0), 0);
    EXPECT_FALSE(edit->Focused());
    EXPECT_EQ(l->Perform(CM_DIALOGCHAR, 'n', 0), 1);
    EXPECT_TRUE(edit->Focused());
}

}  // namespace
