// The core's top-level windows as X windows: creation on first showing, window-manager hints, mapping, pixels and the window manager's requests.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "system/machine/Clock.h"
#include "system/machine/Display.h"
#include "system/machine/Tray.h"

namespace x11 {

class Connection;

// What the host has been told of one window; the wanted hints are worked out from the core's
// state and only what differs is sent.
struct SentHints {
    std::string title;
    std::vector<std::uint32_t> motif;
    std::vector<xcb_atom_t> net_state;
    xcb_atom_t type = 0;
    xcb_window_t transient_for = 0;
    machine::Rect bounds;
    friend bool operator==(const SentHints&, const SentHints&) = default;
};

struct TopWindow {
    machine::WindowState state;  // the core's, as last handed over
    xcb_window_t xid = 0;        // none until the window is first shown
    bool popup = false;          // override-redirect: menus, tooltips and frameless windows
    bool map_requested = false;
    bool viewable = false;       // MapNotify seen, no UnmapNotify since
    bool iconic_on_host = false; // the window manager's WM_STATE says iconic
    bool iconic_asked = false;   // mapped iconic; the window manager has not said yet how it took it
    std::optional<machine::Millis> shown_anyway_due;  // it said normal: withdrawn then unless it says iconic
    bool state_unconfirmed = false;  // mapped since the window manager last took its _NET_WM_STATE
    bool grabbed = false;
    SentHints sent;
};

class TopWindows {
public:
    using Now = std::function<machine::Millis()>;
    TopWindows(Connection& x, Now now);
    ~TopWindows();
    TopWindows(const TopWindows&) = delete;
    TopWindows& operator=(const TopWindows&) = delete;

    void created(machine::WindowId id, const machine::WindowState& state);
    void changed(machine::WindowId id, const machine::WindowState& now);
    void destroyed(machine::WindowId id);
    void present(machine::WindowId id, const machine::Surface& surface, machine::Rect rect);

    // X events on our windows; false when the window is none of ours.
    bool handle(const xcb_generic_event_t* ev);
    bool owns(xcb_window_t xid) const;
    // The core's window that a pointer event on xid at (x, y) in it fell in; 0 when the point lies
    // outside it (a grab reports events outside the window too) or the window is none of ours.
    machine::WindowId seen_in(xcb_window_t xid, int x, int y) const;
    // A pointer event of the server's on xid at (x, y) in it and (root_x, root_y) on the screen:
    // where the window is at that moment, which a reparenting window manager tells the window
    // only later (with a synthetic ConfigureNotify after it moved the frame).
    void pointer_in(xcb_window_t xid, int root_x, int root_y, int x, int y);

    // Holds the pointer and keyboard for a pop-up that has the core's capture, as a menu needs to
    // see the click that lands outside it; true while such a grab is wanted but not yet had.
    bool mirror_capture();

    // When a window the window manager may be showing against the core's wish is looked at again.
    std::optional<machine::Millis> deadline() const;
    void tick();

    const TopWindow* find(machine::WindowId id) const;
    const std::map<machine::WindowId, TopWindow>& all() const { return windows_; }

private:
    void sync(machine::WindowId id, TopWindow& w);
    void create_x_window(machine::WindowId id, TopWindow& w);
    SentHints wanted_hints(const TopWindow& w) const;
    void push_hints(TopWindow& w, const SentHints& want);
    void set_net_state(TopWindow& w, const std::vector<xcb_atom_t>& want);
    void ask_net_state(const TopWindow& w, xcb_atom_t state, bool add);
    void confirm_net_state(TopWindow& w);
    void sync_mapping(machine::WindowId id, TopWindow& w);
    void withdraw(TopWindow& w);
    void raise(machine::WindowId id, const TopWindow& w);
    bool kept_under(const TopWindow& w, machine::WindowId keeper) const;
    void redraw(machine::WindowId id, const TopWindow& w, machine::Rect rect);
    void ungrab(TopWindow& w);
    void lost_x_window(machine::WindowId id, TopWindow& w);
    void moved(machine::WindowId id, TopWindow& w, int x, int y);
    TopWindow* by_xid(xcb_window_t xid, machine::WindowId* id = nullptr);

    Connection& x_;
    Now now_;
    xcb_gcontext_t gc_ = 0;
    bool wm_ = false;
    // The window manager keeps a window mapped iconic as an icon or a task-bar entry; false where it
    // is known or was seen to show such a window as a normal one.
    bool iconifies_ = true;
    machine::TrayPicture icon_;  // MAINICON, from which each window's _NET_WM_ICON is made
    std::map<machine::WindowId, TopWindow> windows_;
};

std::string latin1_of(const std::string& cp1252);

// The application icon as _NET_WM_ICON wants it: width, height, then the rows, at each size
// desktops pick from (16, 22, 24, 32, 48, 64, 128), scaled the way the tray's pictures are.
std::vector<std::uint32_t> net_wm_icon(const machine::TrayPicture& picture);

}  // namespace x11
