// Drawing and placing the tip window.
#include "system/drivers/x11/Tooltip.h"

#include <algorithm>

#include "system/machine/Trace.h"
#include "system/machine/fonts/Fonts.h"
#include "system/drivers/x11/Connection.h"
#include "system/win16/User.h"

namespace x11 {
namespace {

// A COLORREF holds red in its low byte, so red and blue swap places and the top byte is dropped:
// 0x00E1FFFF becomes 0x00FFFFE1.
std::uint32_t rgb_of(DWORD colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

constexpr int Padding = 2;  // between the border and the text
constexpr int Gap = 2;      // between the icon and the tip

}  // namespace

// With a 17-pixel tip, an icon from 1000 to 1016 and a screen 1024 high, 2016 >= 1024 picks the
// side above, and top is 1000 - 2 - 17 = 981.
machine::Rect tip_place(int width, int height, int pointer_x, machine::Rect icon, int screen_width,
                        int screen_height) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
    // tip wider than the screen starts at 0.
    int left = std::clamp(pointer_x, 0, std::max(screen_width - width, 0));
    int above = icon.top - Gap - height, below = icon.bottom + Gap;
    bool lower_half = icon.top + icon.bottom >= screen_height;  // the centre, doubled
    int top = lower_half ? above : below;
    // No room on the preferred side: the other side, then as close as the screen lets it.
    if (top < 0 || top + height > screen_height) top = lower_half ? below : above;
    top = std::clamp(top, 0, std::max(screen_height - height, 0));
    return {left, top, left + width, top + height};
}

Tooltip::Tooltip(Connection& x) : x_(x) {}

// Both ids stay 0 until show() first makes the window, so a tip never shown frees nothing. The
// connection must outlive the tip.
Tooltip::~Tooltip() {
    if (window_) xcb_destroy_window(x_.c(), window_);
    if (gc_) xcb_free_gc(x_.c(), gc_);
}

// Sizes the tip from text_ and paints it into pixels_ only; draw() sends the result. text_ must be
// set first.
void Tooltip::render() {
    // The desktop's tips use 8-point text, at the screen's resolution.
    int ppi = x_.pixels_per_inch();
    // At 96 pixels per inch, 8 * 96 / 72 + 0.5 is 11.17, cut to 11 and passed as -11.
    auto font = machine::fonts::open({-int(8.0 * ppi / 72.0 + 0.5), 400, false, "MS Sans Serif"});
    const machine::fonts::Metrics& m = font->metrics();
    int text_width = font->text_width(text_);
    // Each side takes the padding plus one pixel of border, so text 50 wide gives a tip 56 wide.
    width_ = text_width + 2 * (Padding + 1);
    height_ = m.height + 2 * (Padding + 1);
    std::uint32_t back = rgb_of(GetSysColor(COLOR_INFOBK)), ink = rgb_of(GetSysColor(COLOR_INFOTEXT));
    pixels_.assign(std::size_t(width_) * std::size_t(height_), back);
    // Glyph ink may reach outside the measured box; the bounds test keeps such pixels from being
    // written outside pixels_.
    auto put = [&](int px, int py, std::uint32_t c) {
        if (px >= 0 && py >= 0 && px < width_ && py < height_) pixels_[std::size_t(py) * std::size_t(width_) + std::size_t(px)] = c;
    };
    for (int i = 0; i < width_; ++i) put(i, 0, ink), put(i, height_ - 1, ink);
    for (int i = 0; i < height_; ++i) put(0, i, ink), put(width_ - 1, i, ink);
    int pen = Padding + 1, baseline = Padding + 1 + m.ascent;
    // Unsigned, so that bytes from 0x80 up do not turn into negative glyph codes.
    for (unsigned char ch : text_) {
        const machine::fonts::Glyph& g = font->glyph(ch);
        for (int gy = 0; gy < g.rows; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                if (g.ink(gx, gy)) put(pen + g.left + gx, baseline - g.top + gy, ink);
        pen += g.advance;
    }
}

void Tooltip::show(const std::string& text, int pointer_x, machine::Rect icon) {
    // Hiding leaves text_ and pixels_ as they were, so the same text can come back without a new
    // render().
    if (text.empty()) return hide();
    // Rendering comes before placing, because tip_place() needs the new width_ and height_.
    bool new_text = text != text_ || pixels_.empty();
    if (new_text) {
        text_ = text;
        render();
    }
    machine::Rect place =
        tip_place(width_, height_, pointer_x, icon, x_.screen()->width_in_pixels, x_.screen()->height_in_pixels);
    int left = place.left, top = place.top;
    xcb_connection_t* c = x_.c();
    if (!window_) {
        window_ = xcb_generate_id(c);
        Connection::WindowAttributes a = x_.window_attributes();
        // The server reads the values in the order of the mask's bits, lowest first. Border pixel
        // and colormap are given because a depth or visual unlike the root's cannot inherit them.
        std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, 1, XCB_EVENT_MASK_EXPOSURE, a.colormap};
        xcb_create_window(c, a.depth, window_, x_.root(), std::int16_t(left), std::int16_t(top),
                          std::uint16_t(width_), std::uint16_t(height_), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, a.visual,
                          XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
                              XCB_CW_COLORMAP,
                          values);
        x_.set_atoms(window_, x_.atom(Atom::_NET_WM_WINDOW_TYPE), {x_.atom(Atom::_NET_WM_WINDOW_TYPE_TOOLTIP)});
        // WM_CLASS is two null-terminated strings, instance then class; sizeof counts the closing
        // null too.
        static const char wm_class[] = "brindlow\0Brindlow";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wm_class, wm_class);
        gc_ = xcb_generate_id(c);
        xcb_create_gc(c, gc_, window_, 0, nullptr);
        left_ = left, top_ = top;
    } else if (new_text || left != left_ || top != top_ || !shown_) {
        // A hidden tip comes through here even when unmoved, to be raised over windows stacked
        // above it meanwhile.
        std::uint32_t values[] = {std::uint32_t(left), std::uint32_t(top), std::uint32_t(width_),
                                  std::uint32_t(height_), XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, window_,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
        left_ = left, top_ = top;
    }
    // Mapped only once geometry is set, so it does not flash at its old place.
    if (!shown_) {
        xcb_map_window(c, window_);
        shown_ = true;
    }
    // New text of the same size brings no Expose, so it is drawn here. Old text on a remapped
    // window is drawn by handle() when the Expose arrives.
    if (new_text) draw();
}

void Tooltip::hide() {
    if (!shown_) return;
    xcb_unmap_window(x_.c(), window_);
    shown_ = false;
}

void Tooltip::draw() {
    if (shown_ && window_ && x_.window_visual())
        x_.put_pixels(window_, gc_, *x_.window_visual()->format, 0, 0, width_, height_, pixels_.data(), width_);
}

// True means the event was an Expose on the tip, even when nothing was drawn. Only the last of a
// run, with count 0, repaints, since draw() sends the whole tip.
bool Tooltip::handle(const xcb_generic_event_t* ev) {
    if ((ev->response_type & 0x7F) != XCB_EXPOSE) return false;
    auto* e = reinterpret_cast<const xcb_expose_event_t*>(ev);
    if (!window_ || e->window != window_) return false;
    // Only the server knows what it lost; another client's Expose asks for work and nothing else.
    if (ev->response_type & 0x80)
        BRINDLOW_TRACE(x11, "synthetic Expose on the tip 0x%x ignored", unsigned(e->window));
    else if (e->count == 0)
        draw();
    return true;
}

}  // namespace x11
