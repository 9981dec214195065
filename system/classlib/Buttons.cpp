// TBitBtn: placing the glyph and the caption on the face, and the standard kinds; at the end, what it publishes to the form reader.
#include "system/classlib/Buttons.h"

#include <algorithm>

#include "system/classlib/Forms.h"
#include "system/classlib/Publishing.h"
#include "system/classlib/StdCtrlsDraw.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"

namespace {

// Paints a push button whose face can carry a picture beside the caption. The layout setters drop
// unchanged values, store the rest and call Invalidate; a change inside the glyph bitmap reaches
// Invalidate through its change event. DrawFace then works out both positions from the stored
// settings and hands the picture to draw_glyph. The registration at the end names these same
// setters, so values read from a form pass through the same range checks.
struct KindDefaults {
    const char* caption;
    Integer modal_result;
    bool is_default;
    bool is_cancel;
};

// Indexed by the TBitBtnKind value, so the rows must keep the order of the enum: bkCancel is 2 and
// picks the "Cancel" row. The bkCustom row only holds its place, as SetKind returns before using
// it.
constexpr KindDefaults kinds[] = {
    {"", mrNone, false, false},       {"OK", mrOk, true, false},       {"Cancel", mrCancel, false, true},
    {"&Help", mrNone, false, false},  {"&Yes", mrYes, true, false},    {"&No", mrNo, false, true},
    {"&Close", mrNone, false, false}, {"Abort", mrAbort, false, true}, {"&Retry", mrRetry, false, false},
    {"&Ignore", mrIgnore, false, false}, {"&All", mrAll, false, false},
};

}  // namespace

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {
    glyph_ = new TBitmap;
    glyph_->SetOnChange(TNotifyEvent::bind<&TBitBtn::GlyphChanged>(this));
}

TBitBtn::~TBitBtn() { delete glyph_; }

void TBitBtn::GlyphChanged(TObject*) { Invalidate(); }

// The lower limit also keeps num_glyphs_ from being zero, which DrawFace and draw_glyph divide by.
void TBitBtn::SetNumGlyphs(Integer value) {
    if (value < 1 || value > 4 || value == num_glyphs_) return;
    num_glyphs_ = value;
    Invalidate();
}

// Overwrites caption, modal result, Default and Cancel together, so a caption set before the kind
// is lost and one set after it stays. Setting the current kind again restores nothing, and going
// to bkCustom leaves all four as they were.
void TBitBtn::SetKind(TBitBtnKind value) {
    if (value > bkAll || value == kind_) return;
    kind_ = value;
    if (value == bkCustom) return;
    const KindDefaults& k = kinds[value];
    SetCaption(k.caption);
    SetModalResult(k.modal_result);
    SetDefault(k.is_default);
    SetCancel(k.is_cancel);
}

void TBitBtn::SetLayout(TButtonLayout value) {
    if (value > blGlyphBottom || value == layout_) return;
    layout_ = value;
    Invalidate();
}

void TBitBtn::SetMargin(Integer value) {
    value = std::max<Integer>(value, -1);
    if (value == margin_) return;
    margin_ = value;
    Invalidate();
}

void TBitBtn::SetSpacing(Integer value) {
    value = std::max<Integer>(value, -1);
    if (value == spacing_) return;
    spacing_ = value;
    Invalidate();
}

// Copies one picture of the strip pixel by pixel, leaving out those that match its own clear
// colour. With a strip 32 wide and two pictures, w is 16 and index 1 starts at column 16, its
// clear colour taken from column 16 of the last row.
void TBitBtn::draw_glyph(TCanvas* canvas, int x, int y, int index) {
    win16::BitmapPixels pixels = win16::bitmap_pixels(glyph_->Handle());
    if (pixels.width == 0) return;
    int w = pixels.width / num_glyphs_;
    int from = index * w;
    machine::Pixel clear = pixels.at(from, pixels.height - 1);
    HDC dc = canvas->Handle();
    for (int row = 0; row < pixels.height; ++row)
        for (int col = 0; col < w; ++col) {
            machine::Pixel p = pixels.at(from + col, row);
            if (p != clear) SetPixel(dc, x + col, y + row, win16::to_colorref(p));
        }
}

void TBitBtn::DrawFace(TCanvas* canvas, const TRect& rect, bool pressed) {
    if (glyph_->Empty()) {
        TButton::DrawFace(canvas, rect, pressed);
        return;
    }
    // Shifting the whole rectangle moves glyph and caption together when pressed. The glyphless
    // branch above passes rect on unshifted, with pressed for TButton to act on.
    TRect r = rect;
    if (pressed) OffsetRect(&r, 1, 1);
    int gw = glyph_->Width() / num_glyphs_, gh = glyph_->Height();
    TRect text = Caption().empty() ? Rect(0, 0, 0, 0)
                                   : classlib::measure_text(Font(), Caption(), Rect(0, 0, 0, 0), DT_SINGLELINE);
    int tw = text.right, th = text.bottom;
    bool across = layout_ == blGlyphLeft || layout_ == blGlyphRight;
    int room = across ? r.right - r.left : r.bottom - r.top;
    int glyph_size = across ? gw : gh, text_size = across ? tw : th;
    // Without a caption the gap is dropped, so a margin of -1 centres the glyph alone instead of
    // sharing the room in thirds.
    int margin = margin_, spacing = text_size == 0 ? 0 : spacing_;
    if (margin < 0 && spacing < 0) {
        // In a room of 100 with a glyph of 16 and text of 40, the 44 left over gives 14 before the
        // glyph and 14 between the two.
        spacing = margin = (room - glyph_size - text_size) / 3;
    } else if (margin < 0) {
        // Same sizes with a spacing of 4: the margin is 20, the glyph starts at 20 and the text at
        // 40, leaving 20 at the far end.
        margin = (room - glyph_size - spacing - text_size) / 2;
    } else if (spacing < 0) {
        spacing = (room - margin - glyph_size - text_size) / 2;
    }
    bool leading = layout_ == blGlyphLeft || layout_ == blGlyphTop;
    // For right and bottom layouts the margin counts from the far edge: room 100, margin 20 and
    // glyph 16 put the glyph at 64, and text of 40 with spacing 4 at 20.
    int glyph_at = leading ? margin : room - margin - glyph_size;
    int text_at = leading ? glyph_at + glyph_size + spacing : glyph_at - spacing - text_size;
    int gx, gy, tx, ty;
    if (across) {
        gx = r.left + glyph_at, tx = r.left + text_at;
        gy = r.top + (r.bottom - r.top - gh) / 2, ty = r.top + (r.bottom - r.top - th) / 2;
    } else {
        gy = r.top + glyph_at, ty = r.top + text_at;
        gx = r.left + (r.right - r.left - gw) / 2, tx = r.left + (r.right - r.left - tw) / 2;
    }
    // Disabled wins over pressed when the strip has a second picture; pressed needs at least
    // three.
    int index = !Enabled() && num_glyphs_ > 1 ? 1 : pressed && num_glyphs_ > 2 ? 2 : 0;
    draw_glyph(canvas, gx, gy, index);
    if (text_size == 0) return;
    TRect place = Rect(tx, ty, tx + tw, ty + th);
    if (Enabled())
        classlib::draw_text(canvas, Caption(), place, DT_SINGLELINE, Font()->Color());
    else
        classlib::draw_disabled_text(canvas, Caption(), place, DT_SINGLELINE);
}

// ---- published to the form reader ---------------------------------------------------------------

namespace classlib {

// The strings are the names form data uses for the enum values. A new kind needs an entry here as
// well as a row in kinds, and the upper limit in SetKind moved.
void register_buttons_unit() {
    register_enum<TBitBtnKind>("TBitBtnKind", {{"bkCustom", bkCustom}, {"bkOK", bkOK}, {"bkCancel", bkCancel},
                                               {"bkHelp", bkHelp}, {"bkYes", bkYes}, {"bkNo", bkNo},
                                               {"bkClose", bkClose}, {"bkAbort", bkAbort}, {"bkRetry", bkRetry},
                                               {"bkIgnore", bkIgnore}, {"bkAll", bkAll}});
    register_enum<TButtonLayout>("TButtonLayout", {{"blGlyphLeft", blGlyphLeft}, {"blGlyphRight", blGlyphRight},
                                                   {"blGlyphTop", blGlyphTop}, {"blGlyphBottom", blGlyphBottom}});
    // The rest of the bit button's face is the push button's, found through the parent.
    RegisterClass<TBitBtn, TButton>("TBitBtn")
        .Object("Glyph", &TBitBtn::Glyph)
        .Property("Kind", &TBitBtn::SetKind)
        .Property("Layout", &TBitBtn::SetLayout)
        .Property("Margin", &TBitBtn::SetMargin)
        .Property("NumGlyphs", &TBitBtn::SetNumGlyphs)
        .Property("Spacing", &TBitBtn::SetSpacing);
}

}  // namespace classlib
