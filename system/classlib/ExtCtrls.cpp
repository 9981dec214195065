// TPanel: its frame of bevels and border, its caption, and the room it leaves its children; at the end, what it publishes to the form reader.
#include "system/classlib/ExtCtrls.h"

#include <algorithm>

#include "system/classlib/Publishing.h"
#include "system/classlib/StdCtrlsDraw.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"

namespace {

// Takes rect by reference because Paint carries one rectangle inwards from ring to ring. bvNone
// leaves it untouched, so a missing bevel takes up no width, just as AdjustClientRect counts it.
void bevel(TCanvas* canvas, TRect& rect, TPanelBevel kind, int width) {
    if (kind == bvNone) return;
    bool raised = kind == bvRaised;
    // Lowered is the same frame with the two colours exchanged.
    classlib::frame_3d(canvas, rect, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight,
                       width);
}

}  // namespace

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    // csOpaque holds because Paint covers the whole client area itself, with the rings first and
    // the fill for the rest.
    SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque | csDoubleClicks);
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
}

// The order matters: each ring starts where the one before ended, and the fill and the caption get
// what remains. A change to the rings here needs the same change in AdjustClientRect, or aligned
// children will overlap the frame.
void TPanel::Paint() {
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    bevel(canvas, r, bevel_outer_, bevel_width_);
    // The same colour on both sides makes this a flat ring rather than a bevel.
    classlib::frame_3d(canvas, r, Color(), Color(), border_width_);
    bevel(canvas, r, bevel_inner_, bevel_width_);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    canvas->SetFont(Font());
    // DT_VCENTER works only together with DT_SINGLELINE. Left alignment needs no flag of its own,
    // since DT_LEFT is zero.
    unsigned format = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
    if (alignment_ == taCenter) format |= DT_CENTER;
    if (alignment_ == taRightJustify) format |= DT_RIGHT;
    if (Enabled())
        classlib::draw_text(canvas, Caption(), r, format, Font()->Color());
    else
        classlib::draw_disabled_text(canvas, Caption(), r, format);
}

void TPanel::AdjustClientRect(TRect& rect) {
    // With both bevels on, BevelWidth 2 and BorderWidth 3, the inset is 3 + 2 + 2 = 7, so a
    // rectangle of 185 by 41 leaves 171 by 27 for the children.
    int inset = border_width_ + (bevel_outer_ != bvNone ? bevel_width_ : 0) + (bevel_inner_ != bvNone ? bevel_width_ : 0);
    InflateRect(&rect, -inset, -inset);
}

// For changes that alter the inset: the children must be laid out again as well as the frame
// repainted. SetAlignment moves only the caption and so just invalidates.
void TPanel::frame_changed() {
    Realign();
    Invalidate();
}

void TPanel::SetAlignment(TAlignment value) {
    if (value == alignment_) return;
    alignment_ = value;
    Invalidate();
}

void TPanel::SetBevelInner(TPanelBevel value) {
    if (value == bevel_inner_) return;
    bevel_inner_ = value;
    frame_changed();
}

void TPanel::SetBevelOuter(TPanelBevel value) {
    if (value == bevel_outer_) return;
    bevel_outer_ = value;
    frame_changed();
}

void TPanel::SetBevelWidth(Integer value) {
    // Limited before the comparison, so that setting 0 on a panel whose width is already 1 counts
    // as no change.
    value = std::max<Integer>(value, 1);
    if (value == bevel_width_) return;
    bevel_width_ = value;
    frame_changed();
}

void TPanel::SetBorderWidth(Integer value) {
    value = std::max<Integer>(value, 0);
    if (value == border_width_) return;
    border_width_ = value;
    frame_changed();
}

// ---- published to the form reader ---------------------------------------------------------------

namespace classlib {

void register_extctrls_unit() {
    register_enum<TPanelBevel>("TPanelBevel", {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}});
    RegisterClass<TPanel, TCustomControl>("TPanel")
        .Property("Align", &TControl::SetAlign)
        .Property("Alignment", &TPanel::SetAlignment)
        .Property("BevelInner", &TPanel::SetBevelInner)
        .Property("BevelOuter", &TPanel::SetBevelOuter)
        .Property("BevelWidth", &TPanel::SetBevelWidth)
        .Property("BorderWidth", &TPanel::SetBorderWidth)
        .Properties(drag_settings)
        .Property("Enabled", &TControl::SetEnabled)
        .Property("Caption", &TControl::SetCaption)
        .Property("Color", &TControl::SetColor, color_names())
        .Object("Font", &TControl::Font)
        .Properties(parent_settings)
        .Properties(hint_and_menu)
        .Property("ShowHint", &TControl::SetShowHint)
        .Properties(tab_settings)
        .Property("Visible", &TControl::SetVisible)
        .Properties(click_events)
        .Properties(drag_events)
        .Properties(focus_events)
        .Properties(mouse_events);
}

}  // namespace classlib
