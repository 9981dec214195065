// TW95Meter's writers and drawing: frame, background and the lit segments, straight onto the parent's surface; at the end, what it publishes to the form reader.
#include "controls/W95Meter.h"

#include "system/classlib/Publishing.h"
#include "system/runtime/Numbers.h"

namespace {

// Fixed colours: the frame keeps its look whatever the colour scheme says.
constexpr TColor frame_gray = clGray;
constexpr TColor frame_white = clWhite;

// The quotient first, then the product, both in extended precision: 59 % of 50 segments is just
// below 29.5 that way and lights 29, where double arithmetic lands on 29.5 and lights 30.
LongInt lit_segments(int capacity, Integer percent) {
    const Extended share = Extended(percent) / 100.0L;
    return Round(Extended(capacity) * share);
}

}  // namespace

TW95Meter::TW95Meter(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetWidth(100);
    SetHeight(18);
    FPercent = 0;
    FBackGroundColor = clBtnFace;
    FSegmentColor = clNavy;
    FSegmentWidth = 8;
    FSegmentGap = 2;
    FEdgeStyle = st95Lowered;
}

void TW95Meter::SetEdgeStyle(StyleType value) {
    if (Byte(value) == Byte(FEdgeStyle)) return;
    FEdgeStyle = value;
    Paint();
}

void TW95Meter::SetSegmentGap(Integer value) {
    if (value <= 0 || value == FSegmentGap) return;
    FSegmentGap = value;
    Paint();
}

void TW95Meter::SetSegmentWidth(Integer value) {
    if (value <= 0 || value == FSegmentWidth) return;
    FSegmentWidth = value;
    Paint();
}

void TW95Meter::SetSegmentColor(TColor value) {
    if (value == FSegmentColor) return;
    FSegmentColor = value;
    Paint();
}

void TW95Meter::SetBackGroundColor(TColor value) {
    if (value == FBackGroundColor) return;
    FBackGroundColor = value;
    Paint();
}

void TW95Meter::SetPercent(Integer value) {
    if (value == FPercent) return;
    // Judged on the value as written, so 150 over a stored 100 counts as rising and redraws nothing.
    const bool falling = FPercent > value;
    FPercent = value;
    if (FPercent < 0) FPercent = 0;
    if (FPercent > 100) FPercent = 100;
    if ((ComponentState() & csDesigning) != 0 || falling || FPercent == 0) Paint();
    // After a full paint this draws the same segments a second time; the rising path relies on
    // it being the only drawing.
    DrawSegments();
}

void TW95Meter::Paint() {
    TCanvas* canvas = Canvas();
    TPen* pen = canvas->Pen();
    TBrush* brush = canvas->Brush();
    const int w = Width(), h = Height();
    brush->SetColor(FBackGroundColor);
    if (FEdgeStyle == st95None) {
        pen->SetWidth(0);
        pen->SetColor(FBackGroundColor);
        canvas->Rectangle(0, 0, w, h);
    } else {
        const bool lowered = FEdgeStyle == st95Lowered;
        pen->SetWidth(2);
        pen->SetColor(lowered ? frame_gray : frame_white);
        // The left edge starts one pixel below the control so that its bottom pixel is covered too.
        canvas->MoveTo(0, h);
        canvas->LineTo(0, 0);
        canvas->LineTo(w - 1, 0);
        pen->SetColor(lowered ? frame_white : frame_gray);
        canvas->LineTo(w - 1, h - 1);
        canvas->LineTo(0, h - 1);
        // The wide lines spill inwards; filling all but the outermost ring leaves a one-pixel frame.
        pen->SetWidth(0);
        brush->SetColor(FBackGroundColor);
        pen->SetColor(FBackGroundColor);
        canvas->Rectangle(1, 1, w - 1, h - 1);
    }
    if (FPercent > 0) DrawSegments();
}

void TW95Meter::DrawSegments() {
    TCanvas* canvas = Canvas();
    // The pen width stays as the paint left it (or the canvas began): one pixel, so each
    // rectangle is a solid block.
    canvas->Pen()->SetColor(FSegmentColor);
    canvas->Brush()->SetColor(FSegmentColor);
    const int w = Width(), h = Height();
    const bool horizontal = w > h;
    // Both parts are at least 1, so the step is never 0; kept wider than Integer so that two
    // large parts cannot wrap into a negative step.
    const int step = int(FSegmentWidth) + int(FSegmentGap);
    // Over the full length, margins included, so a segment that cannot fit still counts.
    const int capacity = (horizontal ? w : h) / step;
    const LongInt lit = lit_segments(capacity, FPercent);
    for (LongInt i = 1; i <= lit; ++i) {
        const int offset = int(i - 1) * step;
        if (horizontal) {
            const int x1 = 4 + offset, x2 = x1 + FSegmentWidth;
            if (x2 <= w - 4) canvas->Rectangle(x1, 4, x2, h - 4);
        } else {
            const int y1 = h - 4 - FSegmentWidth - offset, y2 = y1 + FSegmentWidth;
            if (y1 >= 4) canvas->Rectangle(4, y1, w - 4, y2);
        }
    }
}

// ---- published to the form reader ---------------------------------------------------------------

void register_w95meter() {
    using classlib::color_names;
    using classlib::cursor_names;
    classlib::register_enum<StyleType>("StyleType",
                                       {{"st95None", st95None}, {"st95Lowered", st95Lowered}, {"st95Raised", st95Raised}});
    RegisterClass<TW95Meter, TGraphicControl>("TW95Meter")
        .Properties(classlib::click_events)
        .Properties(classlib::mouse_events)
        .Property("Cursor", &TControl::SetCursor, cursor_names())
        .Property("EdgeStyle", &TW95Meter::SetEdgeStyle)
        .Property("SegmentGap", &TW95Meter::SetSegmentGap)
        .Property("SegmentWidth", &TW95Meter::SetSegmentWidth)
        .Property("SegmentColor", &TW95Meter::SetSegmentColor, color_names())
        .Property("BackGroundColor", &TW95Meter::SetBackGroundColor, color_names())
        .Property("Percent", &TW95Meter::SetPercent)
        .Property<Integer>("Width", &TControl::SetWidth)
        .Property<Integer>("Height", &TControl::SetHeight);
}
