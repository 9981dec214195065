// TW95Meter: a windowless meter that shows a percentage as a row or column of solid segments in a two-tone frame.
#pragma once

#include "system/classlib/Colors.h"
#include "system/classlib/Controls.h"

// Stored as a byte, as a form holds it; any value above st95Lowered draws like st95Raised.
enum StyleType : Byte { st95None = 0, st95Lowered = 1, st95Raised = 2 };

class TW95Meter : public TGraphicControl {
public:
    explicit TW95Meter(TComponent* AOwner);
    const char* ClassName() const override { return "TW95Meter"; }

    // Published in this order; every writer draws at once on the parent's surface.
    StyleType EdgeStyle() const { return FEdgeStyle; }
    void SetEdgeStyle(StyleType value);
    // Pixel counts, never rescaled with the form; values below 1 are ignored.
    Integer SegmentGap() const { return FSegmentGap; }
    void SetSegmentGap(Integer value);
    Integer SegmentWidth() const { return FSegmentWidth; }
    void SetSegmentWidth(Integer value);
    TColor SegmentColor() const { return FSegmentColor; }
    void SetSegmentColor(TColor value);
    TColor BackGroundColor() const { return FBackGroundColor; }
    void SetBackGroundColor(TColor value);
    // Clamped to 0..100. A rising value only adds segments over what the surface shows; a falling
    // one, or 0, repaints the whole control first.
    Integer Percent() const { return FPercent; }
    void SetPercent(Integer value);

    // The lit segments over whatever is on the surface; unlit positions are left as they are.
    void DrawSegments();

protected:
    void Paint() override;

private:
    // Set by the constructor once the size is in place.
    Integer FPercent;
    TColor FBackGroundColor;
    TColor FSegmentColor;
    Integer FSegmentWidth;
    Integer FSegmentGap;
    StyleType FEdgeStyle;
};

// Registers TW95Meter with its published properties in declaration order, and the names of
// StyleType; register_controls calls it.
void register_w95meter();
