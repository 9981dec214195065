// The tray selection's owner, asked until the answer stands still.
#include "system/drivers/x11/TrayHost.h"

#include <cstdlib>

#include "system/machine/Trace.h"

namespace x11 {

TrayHost::TrayHost(Connection& x) : x_(x), visual_(x.default_visual()) {
    std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x_.c(), x_.root(), XCB_CW_EVENT_MASK, &mask);
}

bool TrayHost::is_manager_message(const xcb_client_message_event_t& e) const {
    // Only a hint to ask again: whoever sent it, the server's answer about the selection decides.
    return e.window == x_.root() && e.type == x_.atom(Atom::MANAGER) && e.format == 32 &&
           e.data.data32[1] == x_.atom(Atom::tray_selection);
}

bool TrayHost::look() {
    xcb_connection_t* c = x_.c();
    xcb_window_t owner = 0;
    // The owner may vanish between the question and our interest in it: ask until the answer
    // stands still (a host restarting twice quickly gives a few rounds at most).
    for (int round = 0; round < 4; ++round) {
        auto* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, x_.atom(Atom::tray_selection)), nullptr);
        owner = r ? r->owner : 0;
        std::free(r);
        if (!owner) break;
        std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        if (x_.refused(xcb_change_window_attributes_checked(c, owner, XCB_CW_EVENT_MASK, &mask))) {
            owner = 0;
            continue;
        }
        auto* again = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, x_.atom(Atom::tray_selection)), nullptr);
        bool same = again && again->owner == owner;
        std::free(again);
        if (same) break;
        owner = 0;
    }
    if (owner == owner_) return false;
    if (owner_) BRINDLOW_TRACE(tray, "host lost: window 0x%x", unsigned(owner_));
    owner_ = owner;
    visual_ = x_.default_visual();
    if (!owner_) return true;
    std::vector<std::uint32_t> v = x_.get_cardinals(owner_, x_.atom(Atom::_NET_SYSTEM_TRAY_VISUAL), XCB_ATOM_VISUALID);
    if (!v.empty())
        if (auto found = x_.find_visual(v[0])) visual_ = *found;
    BRINDLOW_TRACE(tray, "host found: window 0x%x, visual 0x%x depth %d", unsigned(owner_), unsigned(visual_.id),
                   int(visual_.depth));
    return true;
}

void TrayHost::lost() {
    if (owner_) BRINDLOW_TRACE(tray, "host lost: window 0x%x", unsigned(owner_));
    owner_ = 0;
    visual_ = x_.default_visual();
}

}  // namespace x11
