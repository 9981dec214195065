// Docking the shell's icons with the host, forgetting docks in one place, and the events on the icons' windows: structure, pointer and tips.
#include "system/drivers/x11/TrayArea.h"

#include <algorithm>
#include <cstdlib>

#include "system/machine/Trace.h"
#include "system/drivers/x11/Tooltip.h"
#include "system/win16/Shell.h"
#include "system/win16/UserDriver.h"

namespace x11 {
namespace {

constexpr std::uint32_t RequestDock = 0;
constexpr std::uint32_t XembedMapped = 1;
constexpr machine::Millis TipRest = 500;
constexpr int DefaultSide = 22;  // an icon without a picture, until the host gives a size
// A host that lets go of an icon while it keeps the selection is asked again after a pause, a
// few times in a row at most: a dock that held this long counts as the host having kept it.
constexpr machine::Millis RedockPause = 500;
constexpr int MostRedocks = 3;
constexpr machine::Millis RedockHeld = 10000;

// Sent by a client (SendEvent), not by the server.
bool synthetic(const xcb_generic_event_t* ev) { return (ev->response_type & 0x80) != 0; }

}  // namespace

TrayArea::TrayArea(Connection& x, Tooltip& tip, Now now) : x_(x), tip_(tip), now_(std::move(now)), host_(x) {
    host_.look();
}

TrayArea::~TrayArea() {
    for (TrayIcon& i : icons_) drop_window(i);
}

TrayIcon* TrayArea::by_xid(xcb_window_t xid) {
    for (TrayIcon& i : icons_)
        if (xid && i.xid() == xid) return &i;
    return nullptr;
}

TrayIcon* TrayArea::by_id(const machine::TrayIconId& id) {
    for (TrayIcon& i : icons_)
        if (i.id == id) return &i;
    return nullptr;
}

void TrayArea::hide_tip_of(const TrayIcon& icon) {
    if (tip_for_ != icon.id) return;
    tip_.hide();
    tip_for_.reset();
}

// The one place where an icon stops counting as docked, whatever the reason: the host went, it
// gave the window back, the window went with it, or the icon is taken away.
void TrayArea::forget_dock(TrayIcon& icon) {
    if (icon.docked || icon.asked) BRINDLOW_TRACE(tray, "dock forgotten: window 0x%x", unsigned(icon.xid()));
    icon.docked = false;
    icon.asked = 0;
    icon.inside = false;
    icon.tip_due.reset();
    hide_tip_of(icon);
}

void TrayArea::drop_window(TrayIcon& icon) {
    if (icon.window && icon.docked) icon.window->undock();
    forget_dock(icon);
    icon.window.reset();
}

// A host came, went or was replaced. The shell owns the icons: it adds them again once this
// event has been handled, and each add docks with the host of then.
void TrayArea::host_changed() {
    for (TrayIcon& i : icons_) {
        forget_dock(i);
        i.redock_due.reset();
        i.redocks = 0;
    }
    if (host_.window() && !icons_.empty()) win16::tray_host_replaced();
}

// The host let go of the icon by what the server reports (another client's forged event may have
// made it believe the icon gone), yet it may still hold the selection: a host that is going
// signals that by the selection or its window's destruction, and host_changed() takes over.
// Call before the dock is forgotten, so that a dock that held is known.
void TrayArea::let_go(TrayIcon& icon) {
    if (!host_.window() || icon.redock_due) return;
    machine::Millis now = now_();
    if (icon.docked && now - icon.docked_at >= RedockHeld) icon.redocks = 0;
    if (icon.redocks >= MostRedocks) {
        BRINDLOW_TRACE(tray, "host 0x%x let go of window 0x%x again: no more dock requests until another host",
                       unsigned(host_.window()), unsigned(icon.xid()));
        return;
    }
    icon.redock_due = now + RedockPause;
}

void TrayArea::redock(TrayIcon& icon) {
    icon.redock_due.reset();
    // Mapped again inside the host meanwhile: it only moved the icon about.
    if (!host_.window() || (icon.docked && icon.mapped && icon.window)) return;
    ++icon.redocks;
    icon.asked = 0;  // hosts ignore a request for a window they already hold
    dock(icon);
    BRINDLOW_TRACE(tray, "re-dock asked: window 0x%x of host 0x%x, %d of %d in a row", unsigned(icon.xid()),
                   unsigned(host_.window()), icon.redocks, MostRedocks);
}

void TrayArea::dock(TrayIcon& icon) {
    const xcb_window_t host = host_.window();
    if (!host || (icon.asked == host && icon.window)) return;
    // A window's visual is fixed for its life: a host with another one needs a new window.
    if (icon.window && icon.window->visual().id != host_.visual().id) drop_window(icon);
    if (!icon.window) {
        int w = icon.info.has_picture ? icon.info.picture.width : 0, h = icon.info.has_picture ? icon.info.picture.height : 0;
        icon.window = TrayIconWindow::make(x_, host_.visual(), w > 0 ? w : DefaultSide, h > 0 ? h : DefaultSide);
        if (!icon.window) return;  // refused: the next host, or the next add, tries again
    }
    x_.set_cardinals(icon.xid(), x_.atom(Atom::_XEMBED_INFO), x_.atom(Atom::_XEMBED_INFO), {0, XembedMapped});
    x_.send_message(host, host, x_.atom(Atom::_NET_SYSTEM_TRAY_OPCODE), 0, x_.time(), RequestDock, icon.xid());
    icon.asked = host;
}

void TrayArea::icon_added(const machine::TrayIconId& id, const machine::TrayIconInfo& info) {
    if (x_.broken()) return;
    TrayIcon* icon = by_id(id);
    if (!icon) {
        icons_.push_back({});
        icon = &icons_.back();
        icon->id = id;
        icon->info = info;
    } else {
        // Added again: the shell showing its icons to a new host.
        icon_changed(id, info);
    }
    dock(*icon);
}

void TrayArea::icon_changed(const machine::TrayIconId& id, const machine::TrayIconInfo& info) {
    if (x_.broken()) return;
    TrayIcon* icon = by_id(id);
    if (!icon) return icon_added(id, info);
    // The shell names each picture by a key, so an unchanged one costs no look at its pixels.
    bool picture = !machine::same_picture(icon->info, info);
    bool tip = icon->info.tip != info.tip;
    if (picture) {
        icon->info = info;
    } else {
        icon->info.picture_key = info.picture_key;
        if (tip) icon->info.tip = info.tip;
    }
    if (picture && icon->docked) icon->window->draw(icon->info);
    if (tip && tip_for_ == id) {
        if (info.tip.empty()) {
            hide_tip_of(*icon);
        } else {
            show_tip(*icon);
        }
    }
}

void TrayArea::icon_removed(const machine::TrayIconId& id) {
    auto it = std::find_if(icons_.begin(), icons_.end(), [&](const TrayIcon& i) { return i.id == id; });
    if (it == icons_.end()) return;
    if (!x_.broken()) drop_window(*it);
    icons_.erase(it);
}

void TrayArea::show_tip(TrayIcon& icon) {
    // Beside the icon's window as it is on the screen now, never over it.
    xcb_connection_t* c = x_.c();
    machine::Rect beside{icon.pointer_x, icon.pointer_y, icon.pointer_x + 1, icon.pointer_y + 1};
    auto* where = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, icon.xid(), x_.root(), 0, 0), nullptr);
    if (where) {
        beside = {where->dst_x, where->dst_y, where->dst_x + icon.window->width(), where->dst_y + icon.window->height()};
        std::free(where);
    }
    tip_.show(icon.info.tip, icon.pointer_x, beside);
    tip_for_ = icon.id;
}

void TrayArea::pointer(TrayIcon& icon, const xcb_generic_event_t* ev) {
    machine::Millis now = now_();
    switch (ev->response_type & 0x7F) {
    case XCB_ENTER_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_enter_notify_event_t*>(ev);
        icon.inside = true;
        icon.tip_allowed = true;
        icon.pointer_x = e->root_x, icon.pointer_y = e->root_y;
        icon.tip_due = now + TipRest;
        break;
    }
    case XCB_LEAVE_NOTIFY:
        icon.inside = false;
        icon.tip_allowed = true;
        icon.tip_due.reset();
        hide_tip_of(icon);
        break;
    case XCB_MOTION_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(ev);
        icon.inside = true;
        icon.pointer_x = e->root_x, icon.pointer_y = e->root_y;
        if (tip_for_ != icon.id && icon.tip_allowed) icon.tip_due = now + TipRest;  // the rest starts again
        break;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        auto* e = reinterpret_cast<const xcb_button_press_event_t*>(ev);
        bool press = (ev->response_type & 0x7F) == XCB_BUTTON_PRESS;
        x_.note_time(e->time);
        if (press) {
            icon.tip_allowed = false;
            icon.tip_due.reset();
            hide_tip_of(icon);
        }
        machine::MouseButton b = button_of(e->detail);
        if (b == machine::MouseButton::none) break;
        // The program asks where the cursor is when the shell's message comes; the shell itself
        // makes double clicks from the presses' timing.
        win16::deliver_mouse(e->root_x, e->root_y, machine::MouseAction::move);
        win16::deliver_tray_mouse(icon.id, e->root_x, e->root_y,
                                  press ? machine::MouseAction::press : machine::MouseAction::release, b);
        break;
    }
    default: break;
    }
}

std::optional<machine::Millis> TrayArea::deadline() const {
    std::optional<machine::Millis> d;
    for (const TrayIcon& i : icons_)
        for (const std::optional<machine::Millis>& due : {i.tip_due, i.redock_due})
            if (due && (!d || *due < *d)) d = due;
    return d;
}

void TrayArea::tick() {
    machine::Millis now = now_();
    bool redock_due = std::any_of(icons_.begin(), icons_.end(),
                                  [&](const TrayIcon& i) { return i.redock_due && *i.redock_due <= now; });
    // The server's word on the selection first: a host that went since gets no requests.
    if (redock_due && host_.look()) host_changed();
    for (TrayIcon& i : icons_)
        if (i.redock_due && *i.redock_due <= now) redock(i);
    for (TrayIcon& i : icons_) {
        if (!i.tip_due || *i.tip_due > now) continue;
        i.tip_due.reset();
        if (!i.inside || !i.docked || !i.tip_allowed || i.info.tip.empty()) continue;
        show_tip(i);
    }
}

// Structure events say what happened to a window; any client can send one that claims
// otherwise, so those a client sent (synthetic) change nothing here: a window manager's
// synthetic ConfigureNotify only tells a position, and a tray icon has no manager.
bool TrayArea::structure(const xcb_generic_event_t* ev) {
    switch (ev->response_type & 0x7F) {
    case XCB_DESTROY_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(ev);
        bool ours = (host_.window() && e->window == host_.window()) || by_xid(e->window);
        if (!ours) return false;
        if (synthetic(ev)) return true;
        if (e->window == host_.window()) {
            host_.lost();
            host_.look();  // a successor may hold the selection already
            host_changed();
            return true;
        }
        // The host took our window with it (tint2 killed, or trayer believing a forged notice that
        // it was gone): a new one is made for the host that follows, or for this one again.
        TrayIcon* i = by_xid(e->window);
        let_go(*i);
        i->window->gone();
        drop_window(*i);
        return true;
    }
    case XCB_REPARENT_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(ev);
        TrayIcon* i = by_xid(e->window);
        if (!i) return false;
        if (synthetic(ev) || e->event != e->window) return true;
        if (e->parent != x_.root()) {
            if (!i->docked) BRINDLOW_TRACE(tray, "%s: window 0x%x in 0x%x", i->was_docked ? "re-docked" : "docked",
                                           unsigned(e->window), unsigned(e->parent));
            if (!i->docked) i->docked_at = now_();
            i->docked = i->was_docked = true;
        } else {
            // Given back: by a host that is going, whose successor docks it again, or by one that
            // stays, which is asked again a few times.
            let_go(*i);
            forget_dock(*i);
        }
        return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
        TrayIcon* i = by_xid(e->window);
        if (!i) return false;
        if (synthetic(ev)) return true;
        if (i->window->resize(e->width, e->height) && i->docked) i->window->draw(i->info);
        return true;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(ev);
        TrayIcon* i = by_xid(e->window);
        if (!i) return false;
        if (synthetic(ev) || e->event != e->window) return true;
        i->mapped = (ev->response_type & 0x7F) == XCB_MAP_NOTIFY;
        if (!i->mapped && i->docked) let_go(*i);
        return true;
    }
    default: return false;
    }
}

bool TrayArea::handle(const xcb_generic_event_t* ev) {
    switch (ev->response_type & 0x7F) {
    case XCB_CLIENT_MESSAGE: {
        auto* e = reinterpret_cast<const xcb_client_message_event_t*>(ev);
        if (host_.is_manager_message(*e)) {
            if (host_.look()) host_changed();
            return true;
        }
        return by_xid(e->window) != nullptr;  // XEmbed's notices need no answer
    }
    case XCB_EXPOSE: {
        auto* e = reinterpret_cast<const xcb_expose_event_t*>(ev);
        TrayIcon* i = by_xid(e->window);
        if (!i) return false;
        if (e->count == 0) i->window->draw(i->info);
        return true;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
    case XCB_MOTION_NOTIFY:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        // These share their layout up to the event window.
        auto* e = reinterpret_cast<const xcb_button_press_event_t*>(ev);
        TrayIcon* i = by_xid(e->event);
        if (!i) return false;
        // Another client's click would be a command (a middle or a double click ends the
        // program), and its pointer a tip shown or hidden: only the server's are the user's.
        if (!forged_input(ev)) pointer(*i, ev);
        return true;
    }
    default: return structure(ev);
    }
}

}  // namespace x11
