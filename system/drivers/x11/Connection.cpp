// Opening the X connection, interning atoms, finding visuals and the resolution, the property and pixel requests, and the errors the server answers with.
#include "system/drivers/x11/Connection.h"

#include <xcb/xcb_atom.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "system/machine/Trace.h"

namespace x11 {
namespace {

// Order matters here: the constructor interns these names in sequence and stores the results by
// position, so each entry has to stand where its Atom enumerator does. The assertion below
// compares only the count, so two swapped entries would still compile.
constexpr const char* atom_names[] = {
    "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE", "UTF8_STRING", "_NET_WM_NAME", "_NET_WM_ICON",
    "_NET_WM_PID", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_STATE_MODAL",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_SUPPORTING_WM_CHECK", "_NET_ACTIVE_WINDOW",
    "_MOTIF_WM_HINTS", "MANAGER", "_NET_SYSTEM_TRAY_OPCODE", "_NET_SYSTEM_TRAY_VISUAL", "_XEMBED", "_XEMBED_INFO",
};
// The selection name depends on the screen number, so it is missing from the table. The
// constructor appends it, which puts it at index Atom::tray_selection as long as this count holds.
static_assert(std::size(atom_names) == std::size_t(Atom::tray_selection));

// The core protocol's errors by code; an extension's have codes above these.
constexpr const char* error_names[] = {
    "", "Request", "Value", "Window", "Pixmap", "Atom", "Cursor", "Font", "Match", "Drawable",
    "Access", "Alloc", "Colormap", "GContext", "IDChoice", "Name", "Length", "Implementation",
};

// xcb hands out replies allocated with malloc, so they go back through std::free and not delete. A
// null reply is fine: unique_ptr does not call its deleter for null.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> own(Reply* r) {
    return Owned<Reply>(r, &std::free);
}

}  // namespace

// Connects to the named display, or to the one in DISPLAY when name is null. On failure it returns
// null and, if why was given, puts a sentence there for the user.
std::unique_ptr<Connection> Connection::open(const char* name, std::string* why) {
    int screen = 0;
    // xcb fills in the screen number from the display string: ":0.1" gives 1.
    xcb_connection_t* c = xcb_connect(name, &screen);
    if (!c || xcb_connection_has_error(c)) {
        if (why) {
            const char* shown = name ? name : std::getenv("DISPLAY");
            *why = shown && *shown ? std::string("cannot open display ") + shown : "no display is set (DISPLAY)";
        }
        // xcb_connect reports failure through an error state on a connection object, and that
        // object still has to be released.
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    return std::unique_ptr<Connection>(new Connection(c, screen));
}

// Finds the screen, interns the atoms and then picks the visual. The visual comes last because
// choosing it reads screen_.
Connection::Connection(xcb_connection_t* c, int screen_number) : c_(c) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    // Steps through the screens in setup order, so screen number 1 takes one step. The it.rem test
    // keeps the walk from running past the end of the list.
    for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
    screen_ = it.data;

    std::vector<std::string> names(std::begin(atom_names), std::end(atom_names));
    names.push_back("_NET_SYSTEM_TRAY_S" + std::to_string(screen_number));
    std::vector<xcb_intern_atom_cookie_t> cookies;
    // All requests go out before the first reply is awaited, so the whole table costs about one
    // round trip instead of one per name. The 0 asks the server to create atoms that do not exist
    // yet.
    for (const std::string& n : names) cookies.push_back(xcb_intern_atom(c_, 0, std::uint16_t(n.size()), n.c_str()));
    for (auto cookie : cookies) {
        auto reply = own(xcb_intern_atom_reply(c_, cookie, nullptr));
        // A failed request still adds an entry. Skipping it would shift every later atom away from
        // its enumerator.
        atoms_.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    choose_window_visual();
}

// Buttons above 3, which include the wheel's 4 and 5, come out as none.
machine::MouseButton button_of(xcb_button_t b) {
    switch (b) {
    case 1: return machine::MouseButton::left;
    case 2: return machine::MouseButton::middle;
    case 3: return machine::MouseButton::right;
    default: return machine::MouseButton::none;
    }
}

// The server sets the top bit of response_type on events that a client sent with SendEvent. Only
// pointer and key events are reported as forged; other sent events, such as client messages, give
// false because they normally arrive this way.
bool forged_input(const xcb_generic_event_t* ev) {
    if ((ev->response_type & 0x80) == 0) return false;
    const char* what = nullptr;
    // The type has to be read without the sent bit: 0x84 becomes 4, ButtonPress.
    switch (ev->response_type & 0x7F) {
    case XCB_BUTTON_PRESS: what = "ButtonPress"; break;
    case XCB_BUTTON_RELEASE: what = "ButtonRelease"; break;
    case XCB_MOTION_NOTIFY: what = "MotionNotify"; break;
    case XCB_ENTER_NOTIFY: what = "EnterNotify"; break;
    case XCB_LEAVE_NOTIFY: what = "LeaveNotify"; break;
    case XCB_KEY_PRESS: what = "KeyPress"; break;
    case XCB_KEY_RELEASE: what = "KeyRelease"; break;
    default: return false;
    }
    // These share their layout up to the event window.
    BRINDLOW_TRACE(x11, "synthetic %s on 0x%x ignored", what,
                   unsigned(reinterpret_cast<const xcb_button_press_event_t*>(ev)->event));
    return true;
}

// Counts and traces an error but leaves its memory to the caller, as refused() shows. Code 3 is
// traced as "Window"; 18 and above fall outside the table and become "extension".
void Connection::note_error(const xcb_generic_error_t& e) {
    ++errors_;
    const char* name = e.error_code < std::size(error_names) ? error_names[e.error_code] : "extension";
    BRINDLOW_TRACE(x11, "X error %u (%s) on request %u.%u, resource 0x%x", unsigned(e.error_code), name,
                   unsigned(e.major_code), unsigned(e.minor_code), unsigned(e.resource_id));
}

// Waits for the server's verdict on one request, which costs a round trip. The cookie must come
// from a _checked variant of the request; errors of the others arrive in the event queue instead.
bool Connection::refused(xcb_void_cookie_t cookie) {
    xcb_generic_error_t* e = xcb_request_check(c_, cookie);
    if (!e) return false;
    note_error(*e);
    std::free(e);
    return true;
}

Connection::~Connection() {
    // Needs the connection, so it comes before the disconnect. own_colormap_ is nonzero only when
    // choose_window_visual had to make one.
    if (own_colormap_) xcb_free_colormap(c_, own_colormap_);
    xcb_disconnect(c_);
}

// Combines the visual's channel masks with the pixel size and row padding, which the server lists
// per depth in its setup. None means that the visual is missing, is neither TrueColor nor
// DirectColor, has no pixmap format at its depth, or has a layout that PixelFormat does not take.
std::optional<PixelFormat> Connection::format_of(const xcb_visualtype_t* v, std::uint8_t depth) const {
    if (!v || (v->_class != XCB_VISUAL_CLASS_TRUE_COLOR && v->_class != XCB_VISUAL_CLASS_DIRECT_COLOR))
        return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(c_);
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth != depth) continue;
        PixelFormat::Layout l;
        l.red_mask = v->red_mask, l.green_mask = v->green_mask, l.blue_mask = v->blue_mask;
        l.depth = depth;
        l.bits_per_pixel = f.data->bits_per_pixel;
        l.scanline_pad = f.data->scanline_pad;
        l.msb_first = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
        return PixelFormat::make(l);
    }
    return std::nullopt;
}

// v must not be null. The pointer kept in the result points into the connection's setup data, so
// it must not be used after the connection closes. The colormap stays 0 for the caller to fill in.
VisualChoice Connection::choice(const xcb_visualtype_t* v, std::uint8_t depth) const {
    return VisualChoice{v->visual_id, depth, v, format_of(v, depth), 0};
}

void Connection::choose_window_visual() {
    // TrueColor first, the root's above all: it needs no colormap of ours and is what the
    // desktop around us draws in. Depth 32 is left out: its alpha would ask a compositor to see
    // through the windows.
    const xcb_visualtype_t* best_true = nullptr;
    const xcb_visualtype_t* best_direct = nullptr;
    std::uint8_t true_depth = 0, direct_depth = 0;
    for (auto d = xcb_screen_allowed_depths_iterator(screen_); d.rem; xcb_depth_next(&d)) {
        if (d.data->depth == 32) continue;
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            // Whatever gets past this line has a format, which is why the trace at the end can
            // dereference c.format without a test.
            if (!format_of(v.data, d.data->depth)) continue;
            bool root = v.data->visual_id == screen_->root_visual;
            if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
                // The root's visual replaces any candidate and is not replaced itself. Among the
                // others the deeper wins, and the first found wins a tie: 16 then 24 ends at 24,
                // but a root visual of depth 16 stays.
                if (!best_true || root || (best_true->visual_id != screen_->root_visual && d.data->depth > true_depth))
                    best_true = v.data, true_depth = d.data->depth;
            } else if (!best_direct || root ||
                       (best_direct->visual_id != screen_->root_visual && d.data->depth > direct_depth)) {
                best_direct = v.data, direct_depth = d.data->depth;
            }
        }
    }
    const xcb_visualtype_t* v = best_true ? best_true : best_direct;
    if (!v) {
        BRINDLOW_TRACE(x11, "no TrueColor or DirectColor visual of 15 bits or more; the root's is 0x%x, depth %u",
                       unsigned(screen_->root_visual), unsigned(screen_->root_depth));
        // window_visual_ stays empty, and default_visual() then answers with the root's visual and
        // no format.
        return;
    }
    // The screen's default colormap belongs to the root visual, and X demands that a window's
    // colormap match its visual. Any other choice therefore gets its own colormap, remembered in
    // own_colormap_ so that the destructor frees it.
    VisualChoice c = choice(v, best_true ? true_depth : direct_depth);
    if (v->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v->visual_id == screen_->root_visual)
        c.colormap = screen_->default_colormap;
    else
        c.colormap = own_colormap_ = make_colormap(c_, root(), *v);
    BRINDLOW_TRACE(x11, "windows use visual 0x%x, %s, %s%s", unsigned(c.id),
                   v->_class == XCB_VISUAL_CLASS_TRUE_COLOR ? "TrueColor" : "DirectColor", c.format->describe().c_str(),
                   own_colormap_ ? ", with a colormap of their own" : "");
    window_visual_ = c;
}

// Returns 0 for classes other than TrueColor and DirectColor. Otherwise the caller owns the new
// colormap and must free it.
xcb_colormap_t make_colormap(xcb_connection_t* c, xcb_window_t root, const xcb_visualtype_t& v) {
    bool direct = v._class == XCB_VISUAL_CLASS_DIRECT_COLOR;
    if (!direct && v._class != XCB_VISUAL_CLASS_TRUE_COLOR) return 0;
    xcb_colormap_t map = xcb_generate_id(c);
    // ALLOC_ALL makes every cell writable, which the ramps below need. TrueColor cells are
    // read-only, and the protocol accepts only ALLOC_NONE for them.
    xcb_create_colormap(c, direct ? XCB_COLORMAP_ALLOC_ALL : XCB_COLORMAP_ALLOC_NONE, map, root, v.visual_id);
    if (!direct) return map;
    // DirectColor looks each channel up in the colormap: with identity ramps it shows what
    // TrueColor would.
    std::vector<xcb_coloritem_t> items;
    const std::uint32_t masks[] = {v.red_mask, v.green_mask, v.blue_mask};
    const std::uint8_t flags[] = {XCB_COLOR_FLAG_RED, XCB_COLOR_FLAG_GREEN, XCB_COLOR_FLAG_BLUE};
    for (int k = 0; k < 3; ++k) {
        // For an empty mask countr_zero would give 32, and shifting a 32-bit value by that much is
        // undefined.
        if (!masks[k]) continue;
        int shift = std::countr_zero(masks[k]);
        std::uint32_t top = masks[k] >> shift;
        // Spreads the channel's levels over 0 to 65535. A green mask of 0x07E0 gives shift 5 and
        // top 63, so level 32 is stored as 32 * 65535 / 63 = 33287. Since colormap_entries has 16
        // bits, the product stays within 32 bits.
        for (std::uint32_t i = 0; i <= top && i < v.colormap_entries; ++i) {
            auto level = std::uint16_t(i * 65535u / top);
            // The flag limits each item to one channel, so the same level can stand in all three
            // fields, and the three passes do not overwrite one another.
            items.push_back({i << shift, level, level, level, flags[k], 0});
        }
    }
    xcb_store_colors(c, map, std::uint32_t(items.size()), items.data());
    return map;
}

// A caller that draws must check the format: the fallback has neither a format nor a visual
// pointer.
VisualChoice Connection::default_visual() const {
    if (window_visual_) return *window_visual_;
    return VisualChoice{screen_->root_visual, screen_->root_depth, nullptr, std::nullopt, screen_->default_colormap};
}

// Depth, visual and colormap come from one choice because the server refuses a window whose three
// do not fit together.
Connection::WindowAttributes Connection::window_attributes() const {
    VisualChoice v = default_visual();
    return {v.depth, v.id, v.colormap};
}

// An id of 0 asks for the first TrueColor visual of depth 32 that can be drawn in. The colormap in
// the result is 0, so a window using this visual needs one made for it.
std::optional<VisualChoice> Connection::find_visual(xcb_visualid_t id) const {
    for (auto d = xcb_screen_allowed_depths_iterator(screen_); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR) continue;
            if (id ? v.data->visual_id == id : d.data->depth == 32) {
                VisualChoice c = choice(v.data, d.data->depth);
                if (!c.format) continue;  // a host's visual we could not draw in: ours instead
                BRINDLOW_TRACE(x11, "visual 0x%x: %s", unsigned(c.id), c.format->describe().c_str());
                return c;
            }
        }
    }
    return std::nullopt;
}

std::optional<VisualChoice> Connection::argb_visual() const { return find_visual(0); }

// Tries the user's Xft.dpi resource, then the screen's physical width, then settles for 96. Values
// outside 24 to 1000 count as not given.
int Connection::pixels_per_inch() const {
    std::string resources = get_string(root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING);
    for (std::size_t at = 0; at < resources.size();) {
        std::size_t end = resources.find('\n', at);
        if (end == std::string::npos) end = resources.size();
        std::string line = resources.substr(at, end - at);
        at = end + 1;
        if (line.rfind("Xft.dpi:", 0) != 0) continue;
        // Skips the eight characters of "Xft.dpi:"; atof passes over the blanks that follow. Text
        // that is no number gives 0, fails the range test, and the search goes on.
        double dpi = std::atof(line.c_str() + 8);
        if (dpi >= 24 && dpi <= 1000) return int(dpi + 0.5);
    }
    if (screen_->width_in_millimeters > 0) {
        // A width of 1920 pixels over 508 mm gives 1920 * 25.4 / 508 = 96.
        double dpi = screen_->width_in_pixels * 25.4 / screen_->width_in_millimeters;
        if (dpi >= 24 && dpi <= 1000) return int(dpi + 0.5);
    }
    return 96;
}

bool Connection::window_manager_present() const {
    std::vector<std::uint32_t> check = get_cardinals(root(), atom(Atom::_NET_SUPPORTING_WM_CHECK), XCB_ATOM_WINDOW);
    if (check.empty() || check[0] == 0) return false;
    // A stale property outlives a window manager that died; its own copy on the check window does not.
    std::vector<std::uint32_t> self = get_cardinals(check[0], atom(Atom::_NET_SUPPORTING_WM_CHECK), XCB_ATOM_WINDOW);
    // On a live check window the property names the window itself. If the window is gone the read
    // comes back empty, and if its id was reused the value is unlikely to match.
    return !self.empty() && self[0] == check[0];
}

std::string Connection::window_manager_name() const {
    if (!window_manager_present()) return {};
    std::vector<std::uint32_t> check = get_cardinals(root(), atom(Atom::_NET_SUPPORTING_WM_CHECK), XCB_ATOM_WINDOW);
    return get_string(check[0], atom(Atom::_NET_WM_NAME), atom(Atom::UTF8_STRING));
}

// Like the two setters below, this replaces the whole property and does not wait for the server;
// an error arrives later as an event. The length counts elements of the given format, not bytes.
void Connection::set_atoms(xcb_window_t w, xcb_atom_t property, const std::vector<xcb_atom_t>& values) const {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, property, XCB_ATOM_ATOM, 32, std::uint32_t(values.size()),
                        values.data());
}

void Connection::set_cardinals(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                               const std::vector<std::uint32_t>& values) const {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, property, type, 32, std::uint32_t(values.size()), values.data());
}

// Format 8 makes the length a byte count, and no terminating zero is sent.
void Connection::set_string(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& value) const {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, property, type, 8, std::uint32_t(value.size()), value.data());
}

// Empty for a failed request, a missing property, or one of another type or format. The limit
// counts 4-byte units, so 1 << 16 reads at most 256 KiB and anything longer is cut off.
std::vector<std::uint32_t> Connection::get_cardinals(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) const {
    auto reply = own(xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, property, type, 0, 1 << 16), nullptr));
    if (!reply || reply->format != 32 || reply->type != type) return {};
    auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The value's length is in bytes: 12 bytes make 3 elements.
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

// Reads up to 4 MiB. A property of another type yields an empty string because the server then
// sends no value, so callers cannot tell that from an empty property.
std::string Connection::get_string(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) const {
    auto reply = own(xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, property, type, 0, 1 << 20), nullptr));
    if (!reply || reply->format != 8) return {};
    auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(data, std::size_t(xcb_get_property_value_length(reply.get())));
}

// The window that receives the event and the window it is about may differ: requests to a window
// manager go to the root but name the client window. With a mask of 0 the event goes to the client
// that created the receiving window.
void Connection::send_message(xcb_window_t to, xcb_window_t about, xcb_atom_t type, std::uint32_t mask,
                              std::uint32_t d0, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
                              std::uint32_t d4) const {
    xcb_client_message_event_t ev;
    // The whole structure is sent as it lies in memory, so the fields not set below must be zero
    // and not stack contents.
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = about;
    ev.type = type;
    ev.data.data32[0] = d0;
    ev.data.data32[1] = d1;
    ev.data.data32[2] = d2;
    ev.data.data32[3] = d3;
    ev.data.data32[4] = d4;
    xcb_send_event(c_, 0, to, mask, reinterpret_cast<const char*>(&ev));
}

// Converts the picture to the server's pixel layout and sends it in horizontal strips that fit the
// longest request. stride counts pixels, not bytes, from one source row to the next.
void Connection::put_pixels(xcb_drawable_t d, xcb_gcontext_t gc, const PixelFormat& format, int x, int y, int width,
                            int height, const std::uint32_t* pixels, int stride) const {
    if (width <= 0 || height <= 0) return;
    // A connection that has failed answers 0 for its longest request; nothing can be sent on it.
    std::size_t max_request = std::size_t(xcb_get_maximum_request_length(c_)) * 4;
    // Also keeps the unsigned subtraction below from wrapping round.
    if (max_request <= 64) return;
    std::size_t row_bytes = format.row_bytes(width);
    // The 64 bytes leave room for the request's header. With a limit of 262140 bytes and rows of
    // 7680, 34 rows fit, so a height of 100 goes out as strips of 34, 34 and 32.
    std::size_t rows_fit = std::max<std::size_t>(1, (max_request - 64) / row_bytes);
    int rows_per_strip = int(std::min<std::size_t>(rows_fit, std::size_t(height)));
    std::vector<std::uint8_t> strip;
    for (int top = 0; top < height; top += rows_per_strip) {
        int rows = std::min(rows_per_strip, height - top);
        // Resized for each strip because the request's length is taken from strip.size(), and the
        // last strip may be shorter.
        strip.resize(row_bytes * std::size_t(rows));
        format.convert(pixels + std::size_t(top) * std::size_t(stride), width, rows, stride, strip.data());
        xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, d, gc, std::uint16_t(width), std::uint16_t(rows), std::int16_t(x),
                      std::int16_t(y + top), 0, std::uint8_t(format.layout().depth), std::uint32_t(strip.size()),
                      strip.data());
    }
}

}  // namespace x11
