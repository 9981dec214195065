// TPanel: a windowed container with raised or lowered bevels and a centred caption.
#pragma once

#include "system/classlib/StdCtrls.h"

enum TPanelBevel : Byte { bvNone, bvLowered, bvRaised };

// From the edge inwards: the outer bevel, a ring of BorderWidth in Color, the inner bevel, each
// bevel BevelWidth wide; aligned children are laid out inside all of them. Children paint over
// the panel.
class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* AOwner);
    const char* ClassName() const override { return "TPanel"; }

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    TPanelBevel BevelInner() const { return bevel_inner_; }
    void SetBevelInner(TPanelBevel value);
    TPanelBevel BevelOuter() const { return bevel_outer_; }
    void SetBevelOuter(TPanelBevel value);
    // Values below 1 are taken as 1.
    Integer BevelWidth() const { return bevel_width_; }
    void SetBevelWidth(Integer value);
    // Values below 0 are taken as 0.
    Integer BorderWidth() const { return border_width_; }
    void SetBorderWidth(Integer value);

protected:
    void Paint() override;
    void AdjustClientRect(TRect& rect) override;

private:
    void frame_changed();

    TAlignment alignment_ = taCenter;
    TPanelBevel bevel_inner_ = bvNone;
    TPanelBevel bevel_outer_ = bvRaised;
    Integer bevel_width_ = 1;
    Integer border_width_ = 0;
};
