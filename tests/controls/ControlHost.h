// A top-level window for windowless controls to draw on in tests, with its surface read back as pictures.
#pragma once

#include <memory>

#include "system/classlib/Controls.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"
#include "tests/controls/ControlPictures.h"
#include "tests/support/HeadlessTest.h"

namespace control_host {

using control_pictures::Picture;
using control_pictures::Pixel;

// A pop-up window whose background is the sentinel, so every pixel a control leaves alone shows.
class HostWindow : public TWinControl {
public:
    HostWindow(int width, int height) : TWinControl(nullptr) {
        SetBounds(0, 0, width, height);
        SetColor(TColor(win16::to_colorref(control_pictures::sentinel)));
    }

protected:
    void CreateParams(TCreateParams& params) override {
        TWinControl::CreateParams(params);
        params.Style = WS_POPUP | WS_VISIBLE;
    }
};

class HostTest : public HeadlessTest {
protected:
    void SetUp() override {
        host.reset(new HostWindow(600, 140));
        host->HandleNeeded();
        machine.pump();
    }
    void TearDown() override { host.reset(); }

    machine::Surface& surface() { return *win16::surface_of(host->Handle()); }

    // A control's area with a margin of the parent's pixels round it.
    Picture shown(const TControl& c, int margin = 0) {
        return control_pictures::grab(surface(), c.Left() - margin, c.Top() - margin, c.Width() + 2 * margin,
                                      c.Height() + 2 * margin);
    }
    // The whole surface painted one colour behind the library's back, as if something else drew there.
    void paint_surface(Pixel c) {
        machine::Surface& s = surface();
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) s.row(y)[x] = c;
    }
    void paint_at(const TControl& c, int x, int y, Pixel colour) { surface().row(c.Top() + y)[c.Left() + x] = colour; }
    Pixel at(const TControl& c, int x, int y) { return surface().at(c.Left() + x, c.Top() + y); }

    // `picture` placed inside a margin of sentinel pixels.
    static Picture framed(const Picture& picture, int margin) {
        Picture p(picture.width() + 2 * margin, picture.height() + 2 * margin, control_pictures::sentinel);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) p.set(x + margin, y + margin, picture.at(x, y));
        return p;
    }

    std::unique_ptr<HostWindow> host;
};

}  // namespace control_host
