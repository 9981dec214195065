// The tray icon's tip: an override-redirect window with the text, drawn with the core's font in the tip colours.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace x11 {

class Connection;

class Tooltip {
public:
    explicit Tooltip(Connection& x);
    ~Tooltip();
    Tooltip(const Tooltip&) = delete;
    Tooltip& operator=(const Tooltip&) = delete;

    // text is Windows-1252; the tip goes below the pointer, or above it when the screen ends there.
    // Showing the same text at the same place again sends nothing.
    void show(const std::string& text, int pointer_x, int pointer_y);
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

}  // namespace x11
