// Injecting the scenario's mouse and keyboard steps, and writing its snapshots.
#include "sim/Actions.h"

#include <algorithm>
#include <system_error>

#include "sim/Windows.h"
#include "system/classlib/Menus.h"
#include "system/machine/Surface.h"
#include "system/drivers/headless/HeadlessInput.h"
#include "system/drivers/headless/Snapshot.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"

namespace sim {
namespace {

// Carries out the scenario's steps on the running program by injecting mouse and keyboard input
// through the headless driver, and writes pictures of its windows. A step that clicks first looks
// up its target among the live windows, forms or menu items, then clicks the middle of its
// rectangle in screen coordinates. A target that is not there comes back as a text for the
// transcript, and an empty optional means the input was sent, not that the program reacted to it.
// Snapshots copy a window's surface when it is on screen and otherwise have the window paint into
// a memory bitmap.
void press(const Key& k) { headless::key_press(k.vk, headless::Modifiers{k.shift, k.ctrl, k.alt}); }

}  // namespace

std::optional<std::string> do_tray(const Tray& tray, headless::HeadlessTray& area) {
    // This check also guards the front() below, which must not be called on an empty list.
    if (area.tray_shown().empty()) return "no icon in the notification area";
    // The step names no icon, so the first one shown gets the mouse action.
    const machine::TrayIconId icon = area.tray_shown().front().first;
    switch (tray.action) {
    case TrayAction::press: area.tray_press(icon, tray.x, tray.y, tray.button); break;
    case TrayAction::release: area.tray_release(icon, tray.x, tray.y, tray.button); break;
    case TrayAction::click: area.tray_click(icon, tray.x, tray.y, tray.button); break;
    case TrayAction::double_click: area.tray_double_click(icon, tray.x, tray.y, tray.button); break;
    }
    return std::nullopt;
}

std::optional<std::string> do_key(const Key& key) {
    press(key);
    return std::nullopt;
}

std::optional<std::string> do_type(const Type& type) {
    // Each character becomes a full key press with the modifiers key_for_char gives it; an empty
    // text presses nothing and still counts as done.
    for (char c : type.text) press(key_for_char(c));
    return std::nullopt;
}

namespace {

// Searches depth first for an item whose caption matches exactly and whose rectangle in the open
// menu is not empty. The rectangle test passes over an item of the same caption that is not on
// show, so the search goes on to one that can be clicked. A null item or no match gives null.
TMenuItem* shown_item(TMenuItem* item, std::string_view caption) {
    if (!item) return nullptr;
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        if (child->Caption().str() == caption && !classlib::rect_empty(TPopupMenu::OpenItemRect(child))) return child;
        if (TMenuItem* inner = shown_item(child, caption)) return inner;
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> do_menu(const Menu& menu) {
    // Asked first so that a missing menu is not reported as a missing item.
    if (TPopupMenu::OpenMenuWindow() == HWND{}) return "no pop-up menu is open";
    for (TWinControl* form : library_forms()) {
        for (int i = 0; i < form->ComponentCount(); ++i) {
            auto* popup = dynamic_cast<TPopupMenu*>(form->Components(i));
            // The cast gives null for components that are not pop-up menus; those, and menus
            // without a matching item on show, are skipped.
            TMenuItem* item = popup ? shown_item(popup->Items(), menu.caption) : nullptr;
            if (!item) continue;
            TRect r = TPopupMenu::OpenItemRect(item);
            // The middle of the item: with left 10 and right 110 the click lands at x = 60.
            headless::click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return std::nullopt;
        }
    }
    return "the open menu has no item " + menu.caption;
}

std::optional<std::string> do_click(const Click& click) {
    HWND active = GetActiveWindow();
    if (active == HWND{}) return "no window is active";
    // A window of the class library has controls that are found by name; other windows, such as a
    // message box, are searched by their children's text further down.
    if (TWinControl* form = library_control(active)) {
        TControl* control = find_control(form, click.name);
        if (!control) return "the active form has no control " + click.name;
        // The centre is worked out in the control's own coordinates and then turned into screen
        // ones, which the click needs: a control of 75 by 25 is hit at its point 37, 12.
        TPoint centre = control->ClientToScreen(Point(control->Width() / 2, control->Height() / 2));
        headless::click(centre.x, centre.y);
        return std::nullopt;
    }
    HWND child = find_child_by_text(active, click.name);
    if (child == HWND{}) return "the active window has no control " + click.name;
    RECT r;
    // GetWindowRect already answers in screen coordinates, so nothing has to be converted here.
    GetWindowRect(child, &r);
    headless::click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return std::nullopt;
}

std::optional<std::string> do_move(const Move& move) {
    HWND window = find_form(move.form);
    if (window == HWND{}) return "no form " + move.form;
    headless::desktop_moves(window, move.x, move.y);
    return std::nullopt;
}

std::optional<std::string> answer_open_box(machine::WindowId box, int id) {
    HWND window{Word(box)};
    // Walks the direct children only, from the first through its siblings; the button is known by
    // its control ID, so its caption does not matter.
    for (HWND b = GetWindow(window, GW_CHILD); b != HWND{}; b = GetWindow(b, GW_HWNDNEXT)) {
        if (GetWindowWord(b, GWW_ID) != id) continue;
        RECT r;
        GetWindowRect(b, &r);
        headless::click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return std::nullopt;
    }
    return "the open message box has no " + answer_name(id) + " button";
}

namespace {

// A memory DC holding a colour bitmap of the given size, let go however the painting ends.
class Picture {
public:
    // The bitmap is made to match the screen's DC and not the new memory DC, which starts with a
    // monochrome bitmap and would give a monochrome one.
    Picture(int width, int height) : width_(width), height_(height) {
        HDC screen = GetDC(HWND{});
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(HWND{}, screen);
        old_ = SelectObject(dc_, bitmap_);
    }
    // The DC's first bitmap goes back in before anything is deleted, because a bitmap should not
    // be deleted while it is selected into a DC.
    ~Picture() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    // A copy would delete the same DC and bitmap a second time.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    HDC dc() const { return dc_; }
    machine::Surface pixels() const {
        machine::Surface out(width_, height_);
        const win16::BitmapPixels bits = win16::bitmap_pixels(bitmap_);
        // The copy runs over all rows in one go, so the sizes must agree exactly; otherwise the
        // surface is returned as it was constructed.
        if (bits.width == width_ && bits.height == height_)
            std::copy_n(bits.pixels, std::size_t(width_) * std::size_t(height_), out.row(0));
        return out;
    }

private:
    int width_, height_;
    HDC dc_{};
    HBITMAP bitmap_{};
    HBITMAP old_{};
};

// A window off the screen holds no pixels (they are given back while nobody can see it), so it
// paints itself into a picture of its size on request. The picture starts white, as a surface
// made anew does, so what the window leaves alone shows as it would there.
machine::Surface painted(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    Picture picture(r.right - r.left, r.bottom - r.top);
    PatBlt(picture.dc(), 0, 0, r.right - r.left, r.bottom - r.top, WHITENESS);
    // PRF_CHECKVISIBLE is left out, since with it a hidden window would draw nothing. SendMessage
    // returns only when the message has been handled, so the pixels can be read right after it.
    SendMessage(window, WM_PRINT, WPARAM(Word(picture.dc())),
                PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    return picture.pixels();
}

}  // namespace

SnapshotResult do_snapshot(const Snapshot& snapshot, const std::filesystem::path& folder) {
    // The word "active" is reserved: it means the active window, even if a form bears that name.
    const bool active = snapshot.window == "active";
    HWND window = active ? GetActiveWindow() : find_form(snapshot.window);
    std::string who = active ? "of the active window" : "of " + snapshot.window;
    const machine::Surface* surface = window != HWND{} ? win16::surface_of(window) : nullptr;
    if (!surface) return {false, "snapshot " + who + ": no such window"};
    RECT r;
    GetClientRect(window, &r);
    if (r.right <= r.left || r.bottom <= r.top) return {false, "snapshot " + who + ": it is of no size"};
    // What the desktop shows is the surface, pixel for pixel; only a window showing none is painted.
    const bool on_screen = IsWindowVisible(window) && !IsIconic(window) && !surface->pixels().empty();
    // Keeps a painted picture alive until the end, because shot below only refers to it or to the
    // window's own surface.
    std::optional<machine::Surface> picture;
    if (!on_screen) picture = painted(window);
    const machine::Surface& shot = picture ? *picture : *surface;
    std::filesystem::path target = folder / std::filesystem::path(snapshot.file);
    std::error_code ec;
    // The error code is tested and not the return value, which is also false when the folders
    // already exist. A file name without a parent path skips this step.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    if (ec || !headless::write_png(shot, target.string()))
        return {false, "snapshot " + who + ": " + snapshot.file + " could not be written"};
    std::string text = "snapshot " + who + " " + std::to_string(shot.width()) + "x" + std::to_string(shot.height()) +
                       " written to " + snapshot.file;
    if (!on_screen)
        text += std::string(": ") + (IsWindowVisible(window) ? "minimized" : "hidden") + ", painted as it would show";
    return {true, text};
}

}  // namespace sim
