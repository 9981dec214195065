// Fitting a form designed at one resolution and text height to the screen it is shown on.
#include "system/classlib/Forms.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"

namespace classlib {

int screen_text_height(TFont* font) {
    HDC dc = GetDC(HWND{});
    HFONT old = SelectObject(dc, font->Handle());
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(HWND{}, dc);
    return metrics.tmHeight;
}

}  // namespace classlib

// The form's font is designed in pixels at PixelsPerInch, so it first follows the screen's
// resolution. Whether the layout follows depends on what the font then measures: only a text
// height other than the stored one moves and sizes the controls, by new / stored.
void TCustomForm::ScaleToScreen() {
    int screen = classlib::screen_pixels_per_inch();
    if (pixels_per_inch_ != screen)
        Font()->SetHeight(Integer(classlib::mul_div(Font()->Height(), screen, pixels_per_inch_)));
    pixels_per_inch_ = Integer(screen);
    int measured = classlib::screen_text_height(Font());
    if (text_height_ > 0 && measured != text_height_) {
        int client_width = ClientWidth(), client_height = ClientHeight();
        // Every container waits with its alignment until all sizes are scaled, or an aligned
        // child would be placed by its container and then scaled a second time.
        std::vector<TWinControl*> containers;
        auto collect = [&containers](auto&& self, TWinControl* parent) -> void {
            for (int i = 0; i < parent->ControlCount(); ++i)
                if (auto* w = dynamic_cast<TWinControl*>(parent->Controls(i))) {
                    containers.push_back(w);
                    self(self, w);
                }
        };
        collect(collect, this);
        for (TWinControl* w : containers) w->DisableAlign();
        scale_controls(this, measured, text_height_);
        // The window is resized while still hidden, which it reports as a restored size; a form
        // stored minimized must still start minimized.
        TWindowState stored = window_state_;
        SetClientWidth(classlib::mul_div(client_width, measured, text_height_));
        SetClientHeight(classlib::mul_div(client_height, measured, text_height_));
        window_state_ = stored;
        for (TWinControl* w : containers) w->EnableAlign();
    }
    text_height_ = Integer(measured);
}

void TCustomForm::scale_controls(TWinControl* parent, int m, int d) {
    using classlib::mul_div;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        // Children before their container: a control that lays out parts of its own when it is
        // resized (the spin edit's buttons) then places them last, instead of seeing them scaled
        // a second time.
        if (auto* w = dynamic_cast<TWinControl*>(c)) scale_controls(w, m, d);
        // Bounds before the font: a control that sizes itself to its text then has the last word.
        c->SetBounds(mul_div(c->Left(), m, d), mul_div(c->Top(), m, d), mul_div(c->Width(), m, d),
                     mul_div(c->Height(), m, d));
        if (!c->ParentFont()) c->Font()->SetHeight(Integer(mul_div(c->Font()->Height(), m, d)));
    }
}
