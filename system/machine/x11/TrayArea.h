// The notification area on X: the freedesktop system tray's host found by its selection, icons docked through XEmbed, drawn at the host's size, with their tips and mouse.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "system/machine/Clock.h"
#include "system/machine/Display.h"
#include "system/machine/x11/Connection.h"

namespace x11 {

class Tooltip;

struct TrayIcon {
    machine::TrayIconId id;
    machine::TrayIconInfo info;
    xcb_window_t xid = 0;  // none while no host has been asked
    VisualChoice visual;
    xcb_colormap_t colormap = 0;
    xcb_gcontext_t gc = 0;
    int width = 0, height = 0;
    xcb_window_t asked = 0;  // the host it asked to dock with
    bool docked = false;     // inside a host's window
    bool inside = false;     // the pointer is over it
    bool tip_allowed = true; // a press puts the tip away until the pointer leaves
    std::optional<machine::Millis> tip_due;
    int pointer_x = 0, pointer_y = 0;
};

class TrayArea {
public:
    using Now = std::function<machine::Millis()>;
    TrayArea(Connection& x, Tooltip& tip, Now now);
    ~TrayArea();
    TrayArea(const TrayArea&) = delete;
    TrayArea& operator=(const TrayArea&) = delete;

    void added(const machine::TrayIconId& id, const machine::TrayIconInfo& info);
    void changed(const machine::TrayIconId& id, const machine::TrayIconInfo& info);
    void removed(const machine::TrayIconId& id);

    bool handle(const xcb_generic_event_t* ev);
    std::optional<machine::Millis> deadline() const;
    void tick();

    xcb_window_t host() const { return host_; }
    const std::vector<TrayIcon>& icons() const { return icons_; }

private:
    TrayIcon* by_xid(xcb_window_t xid);
    TrayIcon* by_id(const machine::TrayIconId& id);
    void find_host();
    void lose_host();
    void dock(TrayIcon& icon);
    void make_window(TrayIcon& icon);
    void drop_window(TrayIcon& icon, bool undock);
    void draw(TrayIcon& icon);
    void pointer(TrayIcon& icon, const xcb_generic_event_t* ev);

    Connection& x_;
    Tooltip& tip_;
    Now now_;
    xcb_window_t host_ = 0;
    VisualChoice host_visual_;
    std::vector<TrayIcon> icons_;
    std::optional<machine::TrayIconId> tip_for_;  // whose tip is up
};

// The picture scaled by nearest neighbour into the largest box of its shape that fits
// width x height, centred; 0xAARRGGBB with alpha 0 where it is transparent and outside it.
std::vector<std::uint32_t> fit_picture(const machine::TrayPicture& picture, int width, int height);

}  // namespace x11
