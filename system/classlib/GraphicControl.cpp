// The windowless TGraphicControl, the self-painting TCustomControl and the canvas bound to a control; at the end, what it publishes to the form reader.
#include "system/classlib/Controls.h"
#include "system/classlib/Publishing.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"

// ---- TControlCanvas ------------------------------------------------------------------------------

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::CreateHandle() {
    if (!control_) return;
    if (auto* win = dynamic_cast<TWinControl*>(control_)) {
        HWND window = win->Handle();
        HDC dc = GetDC(window);
        window_ = window;
        SetHandle(dc);
        return;
    }
    TWinControl* parent = control_->Parent();
    if (!parent) throw EInvalidOperation("Control '" + control_->Name().str() + "' has no parent window");
    HWND window = parent->Handle();
    HDC dc = GetDC(window);
    classlib::move_dc_origin(dc, control_->Left(), control_->Top());
    IntersectClipRect(dc, 0, 0, control_->Width(), control_->Height());
    window_ = window;
    SetHandle(dc);
}

void TControlCanvas::FreeHandle() {
    if (window_ == HWND{}) return;
    HWND window = window_;
    HDC dc = Handle();
    window_ = HWND{};
    SetHandle(HDC{});
    ReleaseDC(window, dc);
}

void TControlCanvas::OperationDone() { FreeHandle(); }

namespace {

// A paint message's DC lent to a control's canvas for the length of its Paint, and taken back
// even when Paint throws.
template <class PaintFn>
void paint_on(TControlCanvas* canvas, HDC dc, PaintFn paint) {
    canvas->FreeHandle();
    canvas->Lock();
    canvas->SetHandle(dc);
    try {
        paint();
    } catch (...) {
        canvas->SetHandle(HDC{});
        canvas->Unlock();
        throw;
    }
    canvas->SetHandle(HDC{});
    canvas->Unlock();
}

}  // namespace

// ---- TGraphicControl -----------------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
    canvas_ = new TControlCanvas(this);
}

TGraphicControl::~TGraphicControl() { delete canvas_; }

void TGraphicControl::WndProc(TMessage& message) {
    if (message.Msg == WM_PAINT && message.WParam != 0) {
        paint_on(canvas_, HDC(message.WParam), [this] { Paint(); });
        return;
    }
    TControl::WndProc(message);
}

// ---- TCustomControl ------------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
    canvas_ = new TControlCanvas(this);
}

TCustomControl::~TCustomControl() {
    delete canvas_;
    canvas_ = nullptr;
}

void TCustomControl::PaintWindow(HDC dc) { paint_on(canvas_, dc, [this] { Paint(); }); }

// ---- published to the form reader ---------------------------------------------------------------

namespace classlib {

void register_graphiccontrol_unit() {
    RegisterClass<TGraphicControl, TControl>("TGraphicControl");
    RegisterClass<TCustomControl, TWinControl>("TCustomControl");
}

}  // namespace classlib
