// A top-level windowed control for the class-library tests to put children on, and surface reading.
#pragma once

#include "system/classlib/Controls.h"
#include "system/machine/Surface.h"
#include "system/win16/User.h"

namespace classlib_test {

// A popup window of its own, so a test needs no form: the children draw on its surface.
class THost : public TWinControl {
public:
    explicit THost(TComponent* owner = nullptr) : TWinControl(owner) {
        SetControlStyle(ControlStyle() | csAcceptsControls);
    }
    const char* ClassName() const override { return "TTestHost"; }
    machine::Surface& surface() { return *win16::surface_of(Handle()); }
    machine::Pixel at(int x, int y) { return surface().at(x, y); }

protected:
    void CreateParams(TCreateParams& params) override {
        TWinControl::CreateParams(params);
        params.Style = WS_POPUP | WS_VISIBLE;
        params.WndParent = HWND{};
    }
};

constexpr machine::Pixel rgb_pixel(int r, int g, int b) { return machine::Pixel((r << 16) | (g << 8) | b); }

}  // namespace classlib_test
