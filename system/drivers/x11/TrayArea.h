// The notification area on X: the XEmbed tray backend, mirroring the shell's icons into the host that TrayHost finds, and the events on their windows.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "system/machine/Clock.h"
#include "system/machine/Tray.h"
#include "system/drivers/x11/Connection.h"
#include "system/drivers/x11/TrayHost.h"
#include "system/drivers/x11/TrayIconWindow.h"

namespace x11 {

class Tooltip;

struct TrayIcon {
    machine::TrayIconId id;
    machine::TrayIconInfo info;
    std::unique_ptr<TrayIconWindow> window;  // none while no host has been asked
    xcb_window_t asked = 0;   // the host it asked to dock with
    bool docked = false;      // inside a host's window
    bool was_docked = false;  // docked once, so the next dock is a re-dock
    bool mapped = false;      // as the server last said
    machine::Millis docked_at = 0;
    // The host, still holding the selection, let go of the icon: ask it again at this time.
    std::optional<machine::Millis> redock_due;
    int redocks = 0;  // asked again of this host without a dock that held since
    bool inside = false;      // the pointer is over it
    bool tip_allowed = true;  // a press puts the tip away until the pointer leaves
    std::optional<machine::Millis> tip_due;
    int pointer_x = 0, pointer_y = 0;
    xcb_window_t xid() const { return window ? window->xid() : 0; }
};

class TrayArea : public machine::Tray {
public:
    using Now = std::function<machine::Millis()>;
    TrayArea(Connection& x, Tooltip& tip, Now now);
    ~TrayArea() override;
    TrayArea(const TrayArea&) = delete;
    TrayArea& operator=(const TrayArea&) = delete;

    void icon_added(const machine::TrayIconId& id, const machine::TrayIconInfo& info) override;
    void icon_changed(const machine::TrayIconId& id, const machine::TrayIconInfo& info) override;
    void icon_removed(const machine::TrayIconId& id) override;
    bool wants_calls() const override { return false; }

    bool handle(const xcb_generic_event_t* ev);
    std::optional<machine::Millis> deadline() const;
    void tick();

    xcb_window_t host() const { return host_.window(); }
    const std::vector<TrayIcon>& icons() const { return icons_; }

private:
    TrayIcon* by_xid(xcb_window_t xid);
    TrayIcon* by_id(const machine::TrayIconId& id);
    void host_changed();
    void forget_dock(TrayIcon& icon);
    void let_go(TrayIcon& icon);
    void redock(TrayIcon& icon);
    void dock(TrayIcon& icon);
    void drop_window(TrayIcon& icon);
    void hide_tip_of(const TrayIcon& icon);
    void show_tip(TrayIcon& icon);
    void pointer(TrayIcon& icon, const xcb_generic_event_t* ev);
    bool structure(const xcb_generic_event_t* ev);

    Connection& x_;
    Tooltip& tip_;
    Now now_;
    TrayHost host_;
    std::vector<TrayIcon> icons_;
    std::optional<machine::TrayIconId> tip_for_;  // whose tip is up
};

}  // namespace x11
