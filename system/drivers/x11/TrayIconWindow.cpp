// Making, sizing and drawing a tray icon's window.
#include "system/drivers/x11/TrayIconWindow.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "system/machine/Trace.h"
#include "system/machine/TrayScaling.h"

namespace x11 {
namespace {

constexpr std::uint32_t PMinSize = 16, PBaseSize = 256;

std::uint32_t icon_events() {
    return XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_ENTER_WINDOW |
           XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
           XCB_EVENT_MASK_EXPOSURE;
}

bool refused(Connection& x, xcb_void_cookie_t cookie, const char* what) {
    if (!x.refused(cookie)) return false;
    BRINDLOW_TRACE(tray, "the server refused the icon's %s", what);
    return true;
}

}  // namespace

std::vector<std::uint32_t> premultiplied(const std::vector<std::uint32_t>& argb) {
    std::vector<std::uint32_t> out(argb.size());
    for (std::size_t i = 0; i < argb.size(); ++i) {
        std::uint32_t p = argb[i], a = p >> 24;
        auto m = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255; };
        out[i] = a << 24 | m(16) << 16 | m(8) << 8 | m(0);
    }
    return out;
}

std::uint32_t blend_over(std::uint32_t p, std::uint32_t background) {
    std::uint32_t a = p >> 24;
    auto mix = [&](int shift) {
        return (((p >> shift) & 0xFF) * a + ((background >> shift) & 0xFF) * (255 - a) + 127) / 255;
    };
    return mix(16) << 16 | mix(8) << 8 | mix(0);
}

std::unique_ptr<TrayIconWindow> TrayIconWindow::make(Connection& x, const VisualChoice& visual, int width, int height) {
    std::unique_ptr<TrayIconWindow> w(new TrayIconWindow(x, visual));
    if (!w->create(width, height)) return nullptr;  // the destructor takes away what was made
    return w;
}

bool TrayIconWindow::create(int width, int height) {
    xcb_connection_t* c = x_.c();
    width_ = std::max(1, width), height_ = std::max(1, height);
    xid_ = xcb_generate_id(c);
    xcb_void_cookie_t made;
    if (visual_.id != x_.screen()->root_visual) {
        // The program's own visual comes with its colormap (a DirectColor one filled with ramps);
        // a host's other visual gets an empty one of the icon's own.
        xcb_colormap_t colormap = visual_.colormap;
        if (!colormap) {
            colormap_ = xcb_generate_id(c);
            if (refused(x_, xcb_create_colormap_checked(c, XCB_COLORMAP_ALLOC_NONE, colormap_, x_.root(), visual_.id),
                        "colormap")) {
                colormap_ = 0;
                xid_ = 0;
                return false;
            }
            colormap = colormap_;
        }
        std::uint32_t values[] = {0, 0, icon_events(), colormap};
        made = xcb_create_window_checked(c, visual_.depth, xid_, x_.root(), 0, 0, std::uint16_t(width_),
                                         std::uint16_t(height_), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_.id,
                                         XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
                                         values);
    } else {
        // Without a visual of the host's, the host's own background shows where the icon is clear.
        std::uint32_t values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, icon_events()};
        made = xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, xid_, x_.root(), 0, 0, std::uint16_t(width_),
                                         std::uint16_t(height_), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_.id,
                                         XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
    }
    if (refused(x_, made, "window")) {
        xid_ = 0;
        return false;
    }
    gc_ = xcb_generate_id(c);
    if (refused(x_, xcb_create_gc_checked(c, gc_, xid_, 0, nullptr), "graphics context")) {
        gc_ = 0;
        return false;
    }
    static const char wm_class[] = "brindlow\0Brindlow";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xid_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wm_class,
                        wm_class);
    x_.set_string(xid_, x_.atom(Atom::_NET_WM_NAME), x_.atom(Atom::UTF8_STRING), "Brindlow");
    // Hosts that size by the hints take the minimum as the width they give (trayer: a single
    // column without one), so the minimum is the picture's own size.
    std::vector<std::uint32_t> size_hints(18, 0);
    size_hints[0] = PMinSize | PBaseSize;
    size_hints[5] = std::uint32_t(width_);
    size_hints[6] = std::uint32_t(height_);
    size_hints[15] = std::uint32_t(width_);
    size_hints[16] = std::uint32_t(height_);
    x_.set_cardinals(xid_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, size_hints);
    return true;
}

TrayIconWindow::~TrayIconWindow() {
    xcb_connection_t* c = x_.c();
    if (gc_) xcb_free_gc(c, gc_);
    if (xid_ && alive_) xcb_destroy_window(c, xid_);
    if (colormap_) xcb_free_colormap(c, colormap_);
}

bool TrayIconWindow::resize(int width, int height) {
    // No host's icon is larger than the screen, nor larger than a picture can be scaled to.
    const xcb_screen_t* s = x_.screen();
    int most_w = std::min<int>(s->width_in_pixels, machine::MaxTrayPictureSide);
    int most_h = std::min<int>(s->height_in_pixels, machine::MaxTrayPictureSide);
    width = std::clamp(width, 1, std::max(most_w, 1));
    height = std::clamp(height, 1, std::max(most_h, 1));
    if (width == width_ && height == height_) return false;
    width_ = width, height_ = height;
    return true;
}

void TrayIconWindow::undock() {
    if (!alive_) return;
    xcb_unmap_window(x_.c(), xid_);
    xcb_reparent_window(x_.c(), xid_, x_.root(), 0, 0);
}

void TrayIconWindow::put(int x, int y, int width, int height, const std::uint32_t* pixels, int stride) {
    // A host's visual whose pixels we cannot write is never chosen (Connection::find_visual).
    if (visual_.format) x_.put_pixels(xid_, gc_, *visual_.format, x, y, width, height, pixels, stride);
}

bool TrayIconWindow::read_background(std::vector<std::uint32_t>& out) {
    if (!visual_.format) return false;
    xcb_connection_t* c = x_.c();
    auto* r = xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xid_, 0, 0, std::uint16_t(width_),
                                                    std::uint16_t(height_), ~0u),
                                  nullptr);
    if (!r) return false;
    std::optional<std::vector<std::uint32_t>> pixels;
    if (r->depth == visual_.format->layout().depth)
        pixels = visual_.format->read(xcb_get_image_data(r), std::size_t(std::max(0, xcb_get_image_data_length(r))),
                                      width_, height_);
    std::free(r);
    if (!pixels) return false;
    out = std::move(*pixels);
    return true;
}

void TrayIconWindow::draw(const machine::TrayIconInfo& info) {
    if (!alive_ || !xid_) return;
    machine::TrayPicture scaled = info.has_picture ? machine::scale_tray_picture(info.picture, width_, height_)
                                                   : machine::TrayPicture{};
    std::vector<std::uint32_t> px = std::move(scaled.argb);
    px.resize(std::size_t(width_) * std::size_t(height_), 0);
    BRINDLOW_TRACE(tray, "picture sent: window 0x%x, %dx%d, depth %d", unsigned(xid_), width_, height_,
                   int(visual_.depth));
    if (visual_.has_alpha()) {
        std::vector<std::uint32_t> pm = premultiplied(px);
        put(0, 0, width_, height_, pm.data(), width_);
        return;
    }
    // The background (the host's, through ParentRelative) first; opaque pixels go on top as they
    // are. The edges that scaling made partly clear are mixed with the background read back from
    // the window, so they look as they would over an ARGB visual.
    xcb_clear_area(x_.c(), 0, xid_, 0, 0, 0, 0);
    bool partial = std::any_of(px.begin(), px.end(), [](std::uint32_t p) { return (p >> 24) != 0 && (p >> 24) != 255; });
    std::vector<std::uint32_t> background;
    if (partial && read_background(background)) {
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | blend_over(px[i], background[i]);
    } else if (partial) {
        // Nothing to mix with: the more opaque half shows.
        for (std::uint32_t& p : px) p = (p >> 24) >= 128 ? (0xFF000000u | p) : 0;
    }
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* row = px.data() + std::size_t(y) * std::size_t(width_);
        for (int x = 0; x < width_;) {
            if (!(row[x] >> 24)) {
                ++x;
                continue;
            }
            int start = x;
            while (x < width_ && (row[x] >> 24)) ++x;
            put(start, y, x - start, 1, row + start, width_);
        }
    }
}

}  // namespace x11
