// The X connection: the screen, the atoms the driver speaks, visuals, the screen's resolution, property helpers and the errors counted.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "system/machine/Display.h"
#include "system/drivers/x11/PixelFormat.h"

namespace x11 {

enum class Atom {
    WM_PROTOCOLS, WM_DELETE_WINDOW, WM_CHANGE_STATE, WM_STATE, UTF8_STRING, _NET_WM_NAME, _NET_WM_ICON,
    _NET_WM_PID, _NET_WM_STATE, _NET_WM_STATE_ABOVE, _NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER,
    _NET_WM_STATE_MODAL,
    _NET_WM_WINDOW_TYPE, _NET_WM_WINDOW_TYPE_NORMAL, _NET_WM_WINDOW_TYPE_DIALOG, _NET_WM_WINDOW_TYPE_UTILITY,
    _NET_WM_WINDOW_TYPE_POPUP_MENU, _NET_WM_WINDOW_TYPE_TOOLTIP, _NET_SUPPORTING_WM_CHECK, _NET_ACTIVE_WINDOW,
    _MOTIF_WM_HINTS, MANAGER, _NET_SYSTEM_TRAY_OPCODE, _NET_SYSTEM_TRAY_VISUAL, _XEMBED, _XEMBED_INFO,
    tray_selection,  // _NET_SYSTEM_TRAY_S<screen>
    count
};

struct VisualChoice {
    xcb_visualid_t id = 0;
    std::uint8_t depth = 0;
    const xcb_visualtype_t* type = nullptr;
    std::optional<PixelFormat> format;  // none for a visual whose pixels the driver cannot write
    xcb_colormap_t colormap = 0;        // for the windows of ours: the screen's, or one made for the visual
    bool has_alpha() const { return depth == 32; }
};

// A colormap for windows of a visual that is not the root's: an empty one for TrueColor, and for
// DirectColor every entry allocated and set to identity ramps, so that it shows what TrueColor
// would. 0 for any other class.
xcb_colormap_t make_colormap(xcb_connection_t* c, xcb_window_t root, const xcb_visualtype_t& visual);

// The core's mouse button for an X one; none for the wheels and extra buttons, which mean
// nothing to the windows or the shell.
machine::MouseButton button_of(xcb_button_t b);

// Pointer and key input that another client sent (SendEvent, which sets the event's top bit):
// only the server's is the user's. True for those, each named under x11; call it once the event
// is known to be on a window of ours.
bool forged_input(const xcb_generic_event_t* ev);

class Connection {
public:
    // Null when the display cannot be reached; why says what went wrong.
    static std::unique_ptr<Connection> open(const char* name, std::string* why);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* c() const { return c_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }
    xcb_atom_t atom(Atom a) const { return atoms_[std::size_t(a)]; }
    bool broken() const { return xcb_connection_has_error(c_) != 0; }
    int fd() const { return xcb_get_file_descriptor(c_); }

    // The visual the program's own windows use: the root's when it is TrueColor with a format the
    // driver can write, else the best other TrueColor one, else a DirectColor one (its colormap
    // filled with identity ramps). None on a screen with neither (8-bit PseudoColor).
    const std::optional<VisualChoice>& window_visual() const { return window_visual_; }
    // window_visual(), or the root's own when there is none.
    VisualChoice default_visual() const;
    // What a window of ours is created with: its depth and visual, and a colormap and border
    // pixel, which a visual other than the root's needs.
    struct WindowAttributes {
        std::uint8_t depth;
        xcb_visualid_t visual;
        xcb_colormap_t colormap;
    };
    WindowAttributes window_attributes() const;
    // A TrueColor visual by id, or the first 32-bit one with alpha when id is 0; none when absent.
    std::optional<VisualChoice> find_visual(xcb_visualid_t id) const;
    std::optional<VisualChoice> argb_visual() const;

    // Xft.dpi from RESOURCE_MANAGER, else the screen's size in millimetres.
    int pixels_per_inch() const;
    // Whether an EWMH window manager runs, so state changes go to it as messages.
    bool window_manager_present() const;
    // The name the window manager gives itself on its check window; empty without one.
    std::string window_manager_name() const;

    // An error the server answered a request with, as an event or to a check: counted and traced
    // (x11). Most are about windows another client destroyed meanwhile (a host that died and took
    // our icon with it), which the driver hears of next and mends; the count lets a test see them.
    void note_error(const xcb_generic_error_t& e);
    // The answer to a checked request: true when the server refused it (noted as above).
    bool refused(xcb_void_cookie_t cookie);
    std::uint64_t errors() const { return errors_; }

    // Properties; a vanished window only gives an error event, which the driver notes and passes.
    void set_atoms(xcb_window_t w, xcb_atom_t property, const std::vector<xcb_atom_t>& values) const;
    void set_cardinals(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::vector<std::uint32_t>& values) const;
    void set_string(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& value) const;
    std::vector<std::uint32_t> get_cardinals(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) const;
    std::string get_string(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) const;

    // A format-32 client message; mask 0 sends to the window's owner only.
    void send_message(xcb_window_t to, xcb_window_t about, xcb_atom_t type, std::uint32_t mask,
                      std::uint32_t d0, std::uint32_t d1 = 0, std::uint32_t d2 = 0, std::uint32_t d3 = 0,
                      std::uint32_t d4 = 0) const;

    // Pixels 0x00RRGGBB (0xAARRGGBB for a format with alpha) into a drawable of that format, in
    // strips that fit the largest request.
    void put_pixels(xcb_drawable_t d, xcb_gcontext_t gc, const PixelFormat& format, int x, int y, int width,
                    int height, const std::uint32_t* pixels, int stride) const;

    // The latest server time seen, for requests that want one.
    xcb_timestamp_t time() const { return time_; }
    void note_time(xcb_timestamp_t t) {
        if (t != XCB_CURRENT_TIME) time_ = t;
    }

private:
    Connection(xcb_connection_t* c, int screen_number);
    std::optional<PixelFormat> format_of(const xcb_visualtype_t* v, std::uint8_t depth) const;
    VisualChoice choice(const xcb_visualtype_t* v, std::uint8_t depth) const;
    void choose_window_visual();

    xcb_connection_t* c_;
    xcb_screen_t* screen_ = nullptr;
    std::vector<xcb_atom_t> atoms_;
    xcb_timestamp_t time_ = XCB_CURRENT_TIME;
    std::optional<VisualChoice> window_visual_;
    xcb_colormap_t own_colormap_ = 0;
    std::uint64_t errors_ = 0;
};

}  // namespace x11
