// TCanvas: selecting the canvas's tools into its DC and the drawing calls.
#include "system/classlib/Canvas.h"

#include "system/classlib/Graphic.h"
#include "system/win16/Gdi.h"

namespace {

// Keeps a canvas's pen, brush and font in step with the DC it holds and passes drawing calls on to
// GDI. A drawing call opens a DrawScope, which has RequiredState fetch a DC and select the tools
// whose bits are missing from state_; closing it raises the change notice and, outside a lock,
// lets the DC go. The old_ fields hold the DC's own objects, to be put back before the DC is
// dropped or after a tool changes. Calls that only measure or read use RequiredState directly and
// raise no notice.
constexpr int pen_mode_rop2[] = {R2_BLACK,       R2_WHITE,       R2_NOP,        R2_NOT,
                                 R2_COPYPEN,     R2_NOTCOPYPEN,  R2_MERGEPENNOT, R2_MASKPENNOT,
                                 R2_MERGENOTPEN, R2_MASKNOTPEN,  R2_MERGEPEN,   R2_NOTMERGEPEN,
                                 R2_MASKPEN,     R2_NOTMASKPEN,  R2_XORPEN,     R2_NOTXORPEN};

}  // namespace

// Brackets one drawing call: the DC and tools it needs before, the change notice and the
// hand-back of a borrowed DC after.
class TCanvas::DrawScope {
public:
    // When no DC can be had, RequiredState throws before Changing, and as the object was never
    // built its destructor does not run: neither notice is raised.
    DrawScope(TCanvas& canvas, Byte state) : canvas_(canvas) {
        dc = canvas.RequiredState(state);
        canvas.Changing();
    }
    // Changed comes first, so its handler runs before OperationDone can give the DC back. Under a
    // lock, the last Unlock does that instead.
    ~DrawScope() {
        canvas_.Changed();
        if (canvas_.lock_count_ == 0) canvas_.OperationDone();
    }
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;
    HDC dc;

private:
    TCanvas& canvas_;
};

TCanvas::TCanvas() {
    pen_ = new TPen;
    pen_->SetOnChange(TNotifyEvent::bind<&TCanvas::PenChanged>(this));
    brush_ = new TBrush;
    brush_->SetOnChange(TNotifyEvent::bind<&TCanvas::BrushChanged>(this));
    font_ = new TFont;
    font_->SetOnChange(TNotifyEvent::bind<&TCanvas::FontChanged>(this));
}

// Unbinding first takes the tools out of the DC; GDI objects must not be deleted while still
// selected.
TCanvas::~TCanvas() {
    SetHandle(HDC{});
    delete font_;
    delete brush_;
    delete pen_;
}

// CreateHandle is expected to call SetHandle. The base version does nothing, so a plain canvas
// with no DC bound ends in the exception.
HDC TCanvas::Handle() {
    if (dc_ == HDC{}) CreateHandle();
    if (dc_ == HDC{}) throw EInvalidOperation("Canvas does not allow drawing");
    return dc_;
}

// The old DC gets its own objects back while dc_ still names it. The new one starts with no tool
// bits set, so each tool is selected again on first need, and it takes over the pen position.
void TCanvas::SetHandle(HDC dc) {
    if (dc == dc_) return;
    if (dc_ != HDC{}) DeselectHandles();
    dc_ = dc;
    state_ = dc != HDC{} ? csHandleValid : 0;
    if (dc != HDC{}) MoveToEx(dc, pen_pos_.x, pen_pos_.y, nullptr);
}

// Locks nest, and a surplus Unlock is ignored. OperationDone can run here although no DC was
// fetched during the lock, so an override must cope with that.
void TCanvas::Unlock() {
    if (lock_count_ > 0 && --lock_count_ == 0) OperationDone();
}

void TCanvas::Changing() { on_changing_(this); }
void TCanvas::Changed() { on_change_(this); }

// Only tools asked for and not yet valid are selected: with state_ at 3 (handle and pen) and a
// request of 7, needed is 4 and just the brush is touched.
HDC TCanvas::RequiredState(Byte state) {
    HDC dc = Handle();
    Byte needed = Byte(state & ~state_);
    if (needed & csPenValid) {
        HPEN old = SelectObject(dc, pen_->Handle());
        // The first object displaced is the DC's own and is the one to keep; a later one must not
        // overwrite it.
        if (old_pen_ == HPEN{}) old_pen_ = old;
        // The table is indexed by pen mode and must follow that order; the mask keeps the index
        // within its 16 entries.
        SetROP2(dc, pen_mode_rop2[pen_->Mode() & 15]);
    }
    if (needed & csBrushValid) {
        HBRUSH old = SelectObject(dc, brush_->Handle());
        if (old_brush_ == HBRUSH{}) old_brush_ = old;
        // The brush also decides what lies behind text and in the gaps of dashed lines, which is
        // why line and text calls ask for csBrushValid.
        SetBkColor(dc, COLORREF(ColorToRGB(brush_->Color())));
        SetBkMode(dc, brush_->Style() == bsClear ? TRANSPARENT : OPAQUE);
    }
    if (needed & csFontValid) {
        HFONT old = SelectObject(dc, font_->Handle());
        if (old_font_ == HFONT{}) old_font_ = old;
        SetTextColor(dc, COLORREF(ColorToRGB(font_->Color())));
    }
    state_ = Byte(state_ | state);
    return dc;
}

// Clearing the saved objects and the tool bits together makes the next RequiredState select and
// save afresh. The handle bit stays, as the DC is still bound.
void TCanvas::DeselectHandles() {
    if (dc_ != HDC{}) {
        if (old_pen_ != HPEN{}) SelectObject(dc_, old_pen_);
        if (old_brush_ != HBRUSH{}) SelectObject(dc_, old_brush_);
        if (old_font_ != HFONT{}) SelectObject(dc_, old_font_);
    }
    old_pen_ = HPEN{};
    old_brush_ = HBRUSH{};
    old_font_ = HFONT{};
    state_ = Byte(state_ & ~(csPenValid | csBrushValid | csFontValid));
}

// Takes the pen out of the DC and marks it stale; the next call that needs a pen selects its new
// handle.
void TCanvas::PenChanged(TObject*) {
    if ((state_ & csPenValid) && old_pen_ != HPEN{}) {
        SelectObject(dc_, old_pen_);
        old_pen_ = HPEN{};
    }
    state_ = Byte(state_ & ~csPenValid);
}

// The background colour and mode stay as they were until RequiredState sets them from the changed
// brush.
void TCanvas::BrushChanged(TObject*) {
    if ((state_ & csBrushValid) && old_brush_ != HBRUSH{}) {
        SelectObject(dc_, old_brush_);
        old_brush_ = HBRUSH{};
    }
    state_ = Byte(state_ & ~csBrushValid);
}

void TCanvas::FontChanged(TObject*) {
    if ((state_ & csFontValid) && old_font_ != HFONT{}) {
        SelectObject(dc_, old_font_);
        old_font_ = HFONT{};
    }
    state_ = Byte(state_ & ~csFontValid);
}

// With no DC the position is only remembered, and SetHandle applies it to the next one.
void TCanvas::MoveTo(int x, int y) {
    pen_pos_ = Point(x, y);
    if (dc_ != HDC{}) MoveToEx(dc_, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
    DrawScope s(*this, csHandleValid | csPenValid | csBrushValid);
    ::LineTo(s.dc, x, y);
    // GDI has moved the DC's own position; this copy lets the next line go on from here even on
    // another DC.
    pen_pos_ = Point(x, y);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    DrawScope s(*this, csHandleValid | csPenValid | csBrushValid);
    ::Rectangle(s.dc, x1, y1, x2, y2);
}

void TCanvas::FillRect(const TRect& rect) {
    DrawScope s(*this, csHandleValid | csBrushValid);
    ::FillRect(s.dc, &rect, brush_->Handle());
}

void TCanvas::FrameRect(const TRect& rect) {
    DrawScope s(*this, csHandleValid | csBrushValid);
    ::FrameRect(s.dc, &rect, brush_->Handle());
}

void TCanvas::TextOut(int x, int y, const ShortString& text) {
    DrawScope s(*this, csHandleValid | csFontValid | csBrushValid);
    ::TextOut(s.dc, x, y, text.view().data(), int(text.size()));
    SIZE size;
    GetTextExtentPoint(s.dc, text.view().data(), int(text.size()), &size);
    // Text 40 wide drawn at x 10 leaves the pen at 50.
    MoveTo(x + size.cx, y);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const ShortString& text) {
    DrawScope s(*this, csHandleValid | csFontValid | csBrushValid);
    // Saved after the tools are selected, so RestoreDC lifts the clip yet leaves the same tools in
    // place and state_ still true.
    int saved = SaveDC(s.dc);
    if (brush_->Style() != bsClear) ::FillRect(s.dc, &rect, brush_->Handle());
    IntersectClipRect(s.dc, rect.left, rect.top, rect.right, rect.bottom);
    ::TextOut(s.dc, x, y, text.view().data(), int(text.size()));
    RestoreDC(s.dc, saved);
}

Integer TCanvas::TextWidth(const ShortString& text) {
    HDC dc = RequiredState(csHandleValid | csFontValid);
    SIZE size;
    GetTextExtentPoint(dc, text.view().data(), int(text.size()), &size);
    // With no DrawScope to do it, the DC has to be handed back here.
    if (lock_count_ == 0) OperationDone();
    return size.cx;
}

Integer TCanvas::TextHeight(const ShortString& text) {
    HDC dc = RequiredState(csHandleValid | csFontValid);
    SIZE size;
    GetTextExtentPoint(dc, text.view().data(), int(text.size()), &size);
    if (lock_count_ == 0) OperationDone();
    return size.cy;
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    StretchDraw(Bounds(x, y, graphic->Width(), graphic->Height()), graphic);
}

// The lock keeps one DC through all the calls graphic->Draw makes on this canvas; otherwise the
// first nested DrawScope would give it back. The outer scope closes inside the try, before Unlock.
void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    Lock();
    try {
        DrawScope s(*this, csHandleValid);
        graphic->Draw(this, rect);
    } catch (...) {
        Unlock();
        throw;
    }
    Unlock();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
    // Both DCs must be held at once; a source on the same borrowed DC would otherwise be dropped.
    Lock();
    canvas->Lock();
    try {
        HDC src = canvas->RequiredState(csHandleValid);
        // Copy modes such as cmPatCopy paint with the selected brush, so it must be current.
        DrawScope s(*this, csHandleValid | csBrushValid);
        StretchBlt(s.dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, src,
                   source.left, source.top, source.right - source.left, source.bottom - source.top,
                   DWORD(copy_mode_));
    } catch (...) {
        // Both counts must come down on failure too, or a borrowed DC would stay held.
        canvas->Unlock();
        Unlock();
        throw;
    }
    canvas->Unlock();
    Unlock();
}

TColor TCanvas::Pixels(int x, int y) {
    HDC dc = RequiredState(csHandleValid);
    COLORREF c = GetPixel(dc, x, y);
    if (lock_count_ == 0) OperationDone();
    // A point outside the clip region gives -1, which no real pixel can, as those are masked to 24
    // bits.
    return c == CLR_INVALID ? TColor(-1) : TColor(c & 0xFFFFFF);
}

void TCanvas::SetPixels(int x, int y, TColor color) {
    DrawScope s(*this, csHandleValid | csPenValid);
    SetPixel(s.dc, x, y, COLORREF(ColorToRGB(color)));
}
