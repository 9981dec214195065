// The tray icon's tip: an override-redirect window with the text, drawn with the core's font in the tip colours.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

#include "system/machine/Surface.h"

namespace x11 {

class Connection;

class Tooltip {
public:
    explicit Tooltip(Connection& x);
    ~Tooltip();
    Tooltip(const Tooltip&) = delete;
    Tooltip& operator=(const Tooltip&) = delete;

    // text is Windows-1252. The tip goes beside icon (screen coordinates), never over it: above
    // an icon in the lower half of the screen, below one in the upper half, starting at the
    // pointer's x, and kept on the screen. Showing the same text at the same place again sends
    // nothing.
    void show(const std::string& text, int pointer_x, machine::Rect icon);
    void hide();
    bool shown() const { return shown_; }
    const std::string& text() const { return text_; }
    xcb_window_t window() const { return window_; }

    bool handle(const xcb_generic_event_t* ev);  // its Expose

private:
    void render();
    void draw();

    Connection& x_;
    xcb_window_t window_ = 0;
    xcb_gcontext_t gc_ = 0;
    bool shown_ = false;
    std::string text_;
    int width_ = 0, height_ = 0, left_ = 0, top_ = 0;
    std::vector<std::uint32_t> pixels_;
};

// Where a tip of width x height goes for an icon, by the rule of show().
machine::Rect tip_place(int width, int height, int pointer_x, machine::Rect icon, int screen_width, int screen_height);

}  // namespace x11
