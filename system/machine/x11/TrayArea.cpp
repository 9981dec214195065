// Docking, redocking and drawing the tray icons, their tips and their mouse.
#include "system/machine/x11/TrayArea.h"

#include <algorithm>
#include <cstdlib>

#include "system/machine/TrayScaling.h"
#include "system/machine/x11/Tooltip.h"
#include "system/win16/Shell.h"
#include "system/win16/UserDriver.h"

namespace x11 {
namespace {

// Keeps one X window per tray icon and moves it between tray hosts as they come and go. The
// constructor looks for the current host; after that, handle() takes in X events, updates the
// shared host_, icons_ and tip_for_, and reports whether an event concerned the tray. A new host
// makes the shell show its icons again, which comes back through added() to dock(), but an icon
// counts as docked only once a ReparentNotify confirms it. Tips run on a timer: pointer() sets a
// due time, deadline() reports the earliest one, and tick() shows the tips that have come due.
constexpr std::uint32_t RequestDock = 0;
// Flag bit in the second value of _XEMBED_INFO; it tells the host that the icon wants to be mapped
// once embedded.
constexpr std::uint32_t XembedMapped = 1;
constexpr machine::Millis TipRest = 500;
constexpr std::uint32_t PMinSize = 16, PBaseSize = 256;

// StructureNotify matters as much as the mouse bits: the reparent, configure and destroy events it
// brings are how handle() learns that an icon was docked, resized or lost.
std::uint32_t icon_events() {
    return XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_ENTER_WINDOW |
           XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
           XCB_EVENT_MASK_EXPOSURE;
}

machine::MouseButton button_of(xcb_button_t b) {
    switch (b) {
    case 1: return machine::MouseButton::left;
    case 2: return machine::MouseButton::middle;
    case 3: return machine::MouseButton::right;
    default: return machine::MouseButton::none;  // wheels and extra buttons mean nothing to the shell
    }
}

}  // namespace

// Alpha becomes all or nothing: 0x01FF0000 turns into 0xFFFF0000, while 0x00FFFFFF turns into 0.
// With only these two cases, straight and premultiplied colour are the same, and draw() can treat
// a nonzero top byte as opaque.
std::vector<std::uint32_t> fit_picture(const machine::TrayPicture& p, int width, int height) {
    std::vector<std::uint32_t> out = machine::scale_tray_picture(p, width, height).argb;
    for (std::uint32_t& v : out) v = (v >> 24) == 0 ? 0 : 0xFF000000u | v;
    return out;
}

TrayArea::TrayArea(Connection& x, Tooltip& tip, Now now) : x_(x), tip_(tip), now_(std::move(now)) {
    // MANAGER arrives on the root when a host takes the selection.
    std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x_.c(), x_.root(), XCB_CW_EVENT_MASK, &mask);
    // A starting value for the time without a host; find_host() replaces it when a host names a
    // visual of its own.
    host_visual_ = x_.default_visual();
    find_host();
}

// drop_window() uses both the connection and the tooltip, so both must outlive this object.
TrayArea::~TrayArea() {
    for (TrayIcon& i : icons_) drop_window(i, true);
}

// Icons without a window have xid 0, and the first test keeps them from matching an event whose
// window is 0. The pointer points into icons_, so it is good only until an icon is added or
// removed.
TrayIcon* TrayArea::by_xid(xcb_window_t xid) {
    for (TrayIcon& i : icons_)
        if (i.xid && i.xid == xid) return &i;
    return nullptr;
}

TrayIcon* TrayArea::by_id(const machine::TrayIconId& id) {
    for (TrayIcon& i : icons_)
        if (i.id == id) return &i;
    return nullptr;
}

void TrayArea::find_host() {
    xcb_connection_t* c = x_.c();
    xcb_window_t owner = 0;
    // The owner may vanish between the question and our interest in it: ask until the answer
    // stands still (a host restarting twice quickly gives a few rounds at most).
    for (int round = 0; round < 4; ++round) {
        auto* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, x_.atom(Atom::tray_selection)), nullptr);
        owner = r ? r->owner : 0;
        std::free(r);
        if (!owner) break;
        // StructureNotify on the owner brings the DestroyNotify that leads handle() to
        // lose_host(). The checked request waits for the server's answer, so an owner that has
        // already gone shows up here as an error and starts another round.
        std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_generic_error_t* e = xcb_request_check(c, xcb_change_window_attributes_checked(c, owner, XCB_CW_EVENT_MASK, &mask));
        if (e) {
            std::free(e);
            owner = 0;
            continue;
        }
        // If the selection changed hands before our interest took hold, the old owner's end could
        // go unnoticed. Only an owner that is the same before and after the request is accepted.
        auto* again = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, x_.atom(Atom::tray_selection)), nullptr);
        bool same = again && again->owner == owner;
        std::free(again);
        if (same) break;
        owner = 0;
    }
    // A repeated announcement by the host already in use ends here, so the icons are not docked a
    // second time.
    if (owner == host_) return;
    host_ = owner;
    if (!host_) return;
    // Back to the default first, so that a host without _NET_SYSTEM_TRAY_VISUAL, or with one the
    // connection can't find, does not inherit the previous host's visual. This must be settled
    // before the shell shows its icons again, because dock() compares each window's visual with
    // it.
    host_visual_ = x_.default_visual();
    std::vector<std::uint32_t> v = x_.get_cardinals(host_, x_.atom(Atom::_NET_SYSTEM_TRAY_VISUAL), XCB_ATOM_VISUALID);
    if (!v.empty())
        if (auto found = x_.find_visual(v[0])) host_visual_ = *found;
    // The shell shows its icons again, with the picture and tip they have now.
    if (!icons_.empty()) win16::tray_host_replaced();
}

void TrayArea::lose_host() {
    // Cleared before find_host() runs, since that method returns early when the owner it finds
    // equals host_.
    host_ = 0;
    tip_.hide();
    tip_for_.reset();
    // The windows themselves are kept. With asked back at 0, dock() will send a fresh request,
    // reusing a window if its visual still suits the next host.
    for (TrayIcon& i : icons_) {
        i.docked = false;
        i.asked = 0;
        i.inside = false;
        i.tip_due.reset();
    }
    find_host();  // a successor may hold the selection already
}

void TrayArea::make_window(TrayIcon& icon) {
    xcb_connection_t* c = x_.c();
    icon.visual = host_visual_;
    icon.xid = xcb_generate_id(c);
    // Without a picture, or with an empty one, each side falls back to 22 pixels. This is only a
    // first size: a ConfigureNotify replaces it with the one the window is given.
    int w = icon.info.has_picture ? icon.info.picture.width : 0, h = icon.info.has_picture ? icon.info.picture.height : 0;
    icon.width = w > 0 ? w : 22;
    icon.height = h > 0 ? h : 22;
    bool own_visual = icon.visual.id != x_.screen()->root_visual;
    if (own_visual) {
        icon.colormap = xcb_generate_id(c);
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, icon.colormap, x_.root(), icon.visual.id);
        // The values must follow the order of the mask bits: back pixel, border pixel, event mask,
        // colormap. X refuses a window whose depth differs from its parent's unless it has its own
        // border pixel and a colormap of its visual, so neither can be left out.
        std::uint32_t values[] = {0, 0, icon_events(), icon.colormap};
        xcb_create_window(c, icon.visual.depth, icon.xid, x_.root(), 0, 0, std::uint16_t(icon.width),
                          std::uint16_t(icon.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, icon.visual.id,
                          XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
    } else {
        // Without a visual of the host's, the host's own background shows where the icon is clear.
        std::uint32_t values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, icon_events()};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, icon.xid, x_.root(), 0, 0, std::uint16_t(icon.width),
                          std::uint16_t(icon.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, icon.visual.id,
                          XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
    }
    icon.gc = xcb_generate_id(c);
    xcb_create_gc(c, icon.gc, icon.xid, 0, nullptr);
    static const char wm_class[] = "brindlow\0Brindlow";
    // WM_CLASS holds two strings, each ended by a zero byte. sizeof counts the inner zero and the
    // final one, giving 8 + 1 + 8 + 1 = 18 bytes.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, icon.xid, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wm_class,
                        wm_class);
    x_.set_string(icon.xid, x_.atom(Atom::_NET_WM_NAME), x_.atom(Atom::UTF8_STRING), "Brindlow");
    // Hosts that size by the hints take the minimum as the width they give (trayer: a single
    // column without one), so the minimum is the picture's own size.
    std::vector<std::uint32_t> size_hints(18, 0);
    // WM_NORMAL_HINTS is 18 values with the flags first; minimum width and height sit at 5 and 6,
    // base width and height at 15 and 16. The flags here are 16 + 256 = 272, and fields without a
    // flag stay 0 and are ignored.
    size_hints[0] = PMinSize | PBaseSize;
    size_hints[5] = std::uint32_t(icon.width);
    size_hints[6] = std::uint32_t(icon.height);
    size_hints[15] = std::uint32_t(icon.width);
    size_hints[16] = std::uint32_t(icon.height);
    x_.set_cardinals(icon.xid, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, size_hints);
}

// Releases the window and all that hangs on it but keeps id and info, so make_window() can build a
// new one from the same entry. It does nothing harmful for an icon that has no window.
void TrayArea::drop_window(TrayIcon& icon, bool undock) {
    xcb_connection_t* c = x_.c();
    if (tip_for_ == icon.id) {
        tip_.hide();
        tip_for_.reset();
    }
    if (icon.xid) {
        // The window leaves the host before it is destroyed. The events this causes arrive after
        // xid is cleared, so by_xid() no longer matches them to the icon.
        if (undock && icon.docked) {
            xcb_unmap_window(c, icon.xid);
            xcb_reparent_window(c, icon.xid, x_.root(), 0, 0);
        }
        xcb_free_gc(c, icon.gc);
        xcb_destroy_window(c, icon.xid);
    }
    if (icon.colormap) xcb_free_colormap(c, icon.colormap);
    icon.xid = 0;
    icon.gc = 0;
    icon.colormap = 0;
    icon.docked = false;
    icon.asked = 0;
    icon.inside = false;
    icon.tip_due.reset();
}

void TrayArea::dock(TrayIcon& icon) {
    // An icon that has already asked this host is left alone, so repeated calls send one request.
    // With no host the icon merely stays in icons_ until one appears.
    if (!host_ || (icon.asked == host_ && icon.xid)) return;
    // A window's visual is fixed for its life: a host with another one needs a new window.
    if (icon.xid && icon.visual.id != host_visual_.id) drop_window(icon, true);
    if (!icon.xid) make_window(icon);
    // Set before the request goes out, so that the host finds it when it takes the window.
    x_.set_cardinals(icon.xid, x_.atom(Atom::_XEMBED_INFO), x_.atom(Atom::_XEMBED_INFO), {0, XembedMapped});
    x_.send_message(host_, host_, x_.atom(Atom::_NET_SYSTEM_TRAY_OPCODE), 0, x_.time(), RequestDock, icon.xid);
    // Records only the request; docked stays as it is until the ReparentNotify arrives.
    icon.asked = host_;
}

void TrayArea::added(const machine::TrayIconId& id, const machine::TrayIconInfo& info) {
    TrayIcon* icon = by_id(id);
    if (!icon) {
        // Growing the vector may move its elements, so the pointer is taken after the push and
        // older TrayIcon pointers must not be used past this point.
        icons_.push_back({});
        icon = &icons_.back();
        icon->id = id;
        icon->info = info;
    } else {
        // Added again: the shell showing its icons to a new host.
        changed(id, info);
    }
    dock(*icon);
}

void TrayArea::changed(const machine::TrayIconId& id, const machine::TrayIconInfo& info) {
    TrayIcon* icon = by_id(id);
    // An unknown id is treated as an addition. The two methods call each other but cannot loop,
    // because added() calls changed() only for an id that is already in the list.
    if (!icon) return added(id, info);
    // Both comparisons need the old info, so they come before it is overwritten. An undocked icon
    // is not drawn here; the stored picture is used at its next drawing.
    bool picture = icon->info.has_picture != info.has_picture || icon->info.picture != info.picture;
    bool tip = icon->info.tip != info.tip;
    icon->info = info;
    if (picture && icon->docked) draw(*icon);
    if (tip && tip_for_ == id) {
        if (info.tip.empty()) {
            tip_.hide();
            tip_for_.reset();
        } else {
            tip_.show(info.tip, icon->pointer_x, icon->pointer_y);
        }
    }
}

void TrayArea::removed(const machine::TrayIconId& id) {
    auto it = std::find_if(icons_.begin(), icons_.end(), [&](const TrayIcon& i) { return i.id == id; });
    if (it == icons_.end()) return;
    drop_window(*it, true);
    icons_.erase(it);
}

void TrayArea::draw(TrayIcon& icon) {
    if (!icon.xid || icon.width <= 0 || icon.height <= 0) return;
    // An icon without a picture gets all-clear pixels, which wipes whatever was drawn before.
    std::vector<std::uint32_t> px = icon.info.has_picture ? fit_picture(icon.info.picture, icon.width, icon.height)
                                                          : std::vector<std::uint32_t>(std::size_t(icon.width) * std::size_t(icon.height), 0);
    if (icon.visual.has_alpha()) {
        x_.put_pixels(icon.xid, icon.gc, 32, 0, 0, icon.width, icon.height, px.data(), icon.width);
        return;
    }
    // The background (the host's, through ParentRelative) first, then the opaque runs on top.
    xcb_clear_area(x_.c(), 0, icon.xid, 0, 0, 0, 0);
    for (int y = 0; y < icon.height; ++y) {
        const std::uint32_t* row = px.data() + std::size_t(y) * std::size_t(icon.width);
        for (int x = 0; x < icon.width;) {
            if (!(row[x] >> 24)) {
                ++x;
                continue;
            }
            // Each run of opaque pixels goes out as one strip. A row with alpha 0, 255, 255, 0,
            // 255 gives a strip of 2 at x = 1 and a strip of 1 at x = 4, and the clear pixels keep
            // the background.
            int start = x;
            while (x < icon.width && (row[x] >> 24)) ++x;
            x_.put_pixels(icon.xid, icon.gc, icon.visual.depth, start, y, x - start, 1, row + start, icon.width);
        }
    }
}

void TrayArea::pointer(TrayIcon& icon, const xcb_generic_event_t* ev) {
    machine::Millis now = now_();
    switch (ev->response_type & 0x7F) {
    case XCB_ENTER_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_enter_notify_event_t*>(ev);
        icon.inside = true;
        icon.tip_allowed = true;
        icon.pointer_x = e->root_x, icon.pointer_y = e->root_y;
        // With a rest of 500, entering at 1000 makes the tip due at 1500; a motion at 1300 moves
        // that to 1800.
        icon.tip_due = now + TipRest;
        break;
    }
    case XCB_LEAVE_NOTIFY:
        icon.inside = false;
        icon.tip_allowed = true;
        icon.tip_due.reset();
        if (tip_for_ == icon.id) {
            tip_.hide();
            tip_for_.reset();
        }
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
            if (tip_for_ == icon.id) {
                tip_.hide();
                tip_for_.reset();
            }
        }
        machine::MouseButton b = button_of(e->detail);
        // Wheel and extra buttons stop here, after a press of theirs has already put the tip away.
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

// Empty when no tip is waiting; with tips due at 1800 and 1500 it gives 1500.
std::optional<machine::Millis> TrayArea::deadline() const {
    std::optional<machine::Millis> d;
    for (const TrayIcon& i : icons_)
        if (i.tip_due && (!d || *i.tip_due < *d)) d = i.tip_due;
    return d;
}

void TrayArea::tick() {
    machine::Millis now = now_();
    for (TrayIcon& i : icons_) {
        if (!i.tip_due || *i.tip_due > now) continue;
        // Cleared even when the tip is not shown after all, or deadline() would keep returning a
        // time that has passed.
        i.tip_due.reset();
        if (!i.inside || !i.docked || !i.tip_allowed || i.info.tip.empty()) continue;
        tip_.show(i.info.tip, i.pointer_x, i.pointer_y);
        tip_for_ = i.id;
    }
}

bool TrayArea::handle(const xcb_generic_event_t* ev) {
    // The top bit marks events sent by another client, such as the host's MANAGER message: 161 &
    // 0x7F is 33, XCB_CLIENT_MESSAGE.
    switch (ev->response_type & 0x7F) {
    case XCB_CLIENT_MESSAGE: {
        auto* e = reinterpret_cast<const xcb_client_message_event_t*>(ev);
        if (e->window == x_.root() && e->type == x_.atom(Atom::MANAGER) &&
            e->data.data32[1] == x_.atom(Atom::tray_selection)) {
            find_host();
            return true;
        }
        return by_xid(e->window) != nullptr;  // XEmbed's notices need no answer
    }
    case XCB_DESTROY_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(ev);
        if (host_ && e->window == host_) {
            lose_host();
            return true;
        }
        if (TrayIcon* i = by_xid(e->window)) {
            // The host took our window with it (tint2 killed): a new one is made for the next host.
            if (tip_for_ == i->id) tip_.hide(), tip_for_.reset();
            // The server has already destroyed the window, so drop_window(), which would destroy
            // it again, is not used. The graphics context and colormap do not go with the window
            // and are freed here.
            xcb_free_gc(x_.c(), i->gc);
            if (i->colormap) xcb_free_colormap(x_.c(), i->colormap);
            i->xid = 0, i->gc = 0, i->colormap = 0, i->docked = false, i->asked = 0, i->inside = false;
            i->tip_due.reset();
            return true;
        }
        return false;
    }
    case XCB_REPARENT_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(ev);
        TrayIcon* i = by_xid(e->window);
        if (!i) return false;
        if (e->event != e->window) return true;
        // Any parent other than the root counts as a host, so this one line handles both docking
        // and undocking.
        i->docked = e->parent != x_.root();
        if (!i->docked) {
            // Undocked by a host that is going: the next host's arrival docks it again, never a loop
            // with a host that refuses it.
            i->asked = 0;
            i->inside = false;
            i->tip_due.reset();
            if (tip_for_ == i->id) tip_.hide(), tip_for_.reset();
        }
        return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
        TrayIcon* i = by_xid(e->window);
        if (!i) return false;
        if (e->width != i->width || e->height != i->height) {
            i->width = e->width;
            i->height = e->height;
            if (i->docked) draw(*i);
        }
        return true;
    }
    case XCB_EXPOSE: {
        auto* e = reinterpret_cast<const xcb_expose_event_t*>(ev);
        TrayIcon* i = by_xid(e->window);
        if (!i) return false;
        // Exposes come in series and count tells how many follow; draw() paints the whole icon, so
        // once at the last is enough.
        if (e->count == 0) draw(*i);
        return true;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY: {
        // Map and unmap events both carry the window in the same place, so one cast serves the
        // two.
        auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(ev);
        return by_xid(e->window) != nullptr;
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
        pointer(*i, ev);
        return true;
    }
    default: return false;
    }
}

}  // namespace x11
