// Finding the notification area's host: the owner of the tray selection, its visual, and noticing when it comes and goes.
#pragma once

#include <xcb/xcb.h>

#include "system/drivers/x11/Connection.h"

namespace x11 {

class TrayHost {
public:
    // Listens on the root for MANAGER, which a host sends when it takes the selection.
    explicit TrayHost(Connection& x);

    // Asks the server who owns the selection now and starts watching that window. Returns true
    // when the owner differs from the one known before (a host came, went or was replaced).
    bool look();
    // The known host's window was destroyed: none is known until look() finds a successor.
    void lost();

    bool is_manager_message(const xcb_client_message_event_t& e) const;
    xcb_window_t window() const { return owner_; }
    // The visual icons must be made with for this host (its _NET_SYSTEM_TRAY_VISUAL, else the
    // screen's default, drawn over a ParentRelative background).
    const VisualChoice& visual() const { return visual_; }

private:
    Connection& x_;
    xcb_window_t owner_ = 0;
    VisualChoice visual_;
};

}  // namespace x11
