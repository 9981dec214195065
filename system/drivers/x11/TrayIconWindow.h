// One tray icon's X window: made for a host's visual with checked requests, sized only by the server, and its picture drawn at that size.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "system/machine/Tray.h"
#include "system/drivers/x11/Connection.h"

namespace x11 {

class TrayIconWindow {
public:
    // Null, with nothing left behind, when the server refused any part of it.
    static std::unique_ptr<TrayIconWindow> make(Connection& x, const VisualChoice& visual, int width, int height);
    ~TrayIconWindow();
    TrayIconWindow(const TrayIconWindow&) = delete;
    TrayIconWindow& operator=(const TrayIconWindow&) = delete;

    xcb_window_t xid() const { return xid_; }
    const VisualChoice& visual() const { return visual_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // A size the server reported for the window. Kept within the screen whatever it says;
    // true when the size changed.
    bool resize(int width, int height);
    // The server destroyed the window (a host took it along): only our own resources are freed.
    void gone() { alive_ = false; }
    // Back to the root, unmapped, for a host that is still there.
    void undock();

    // The picture at the window's size, over the host's background where it is clear.
    void draw(const machine::TrayIconInfo& info);

private:
    TrayIconWindow(Connection& x, const VisualChoice& visual) : x_(x), visual_(visual) {}
    bool create(int width, int height);
    void put(int x, int y, int width, int height, const std::uint32_t* pixels, int stride);
    bool read_background(std::vector<std::uint32_t>& out);

    Connection& x_;
    VisualChoice visual_;
    xcb_window_t xid_ = 0;
    xcb_colormap_t colormap_ = 0;
    xcb_gcontext_t gc_ = 0;
    int width_ = 0, height_ = 0;
    bool alive_ = true;
};

// What the window shows over a background that cannot be mixed with: 0xAARRGGBB, alpha already
// applied to the colour (the premultiplied form an ARGB visual expects).
std::vector<std::uint32_t> premultiplied(const std::vector<std::uint32_t>& argb);
// p over the background colour 0xRRGGBB, straight alpha, rounded to the nearest.
std::uint32_t blend_over(std::uint32_t p, std::uint32_t background);

}  // namespace x11
