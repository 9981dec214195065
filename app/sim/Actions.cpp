// Injecting the scenario's mouse and keyboard steps, and writing its snapshots.
#include "app/sim/Actions.h"

#include <system_error>

#include "app/sim/Windows.h"
#include "system/machine/Surface.h"
#include "system/machine/headless/HeadlessInput.h"
#include "system/machine/headless/Snapshot.h"
#include "system/win16/User.h"

namespace sim {
namespace {

// The modifiers come from the key itself, so one call stands for the whole chord and nothing stays
// held for the next step.
void press(const Key& k) { headless::key_press(k.vk, headless::Modifiers{k.shift, k.ctrl, k.alt}); }

}  // namespace

// Acts on the first icon the display lists, so with several shown the others are out of reach. As
// in the other steps here, an empty result means the input was injected, and a string says why it
// was not.
std::optional<std::string> do_tray(const Tray& tray, headless::HeadlessDisplay& display) {
    if (display.tray_shown().empty()) return "no icon in the notification area";
    const machine::TrayIconId icon = display.tray_shown().front().first;
    switch (tray.action) {
    case TrayAction::press: display.tray_press(icon, tray.x, tray.y, tray.button); break;
    case TrayAction::release: display.tray_release(icon, tray.x, tray.y, tray.button); break;
    case TrayAction::click: display.tray_click(icon, tray.x, tray.y, tray.button); break;
    case TrayAction::double_click: display.tray_double_click(icon, tray.x, tray.y, tray.button); break;
    }
    return std::nullopt;
}

std::optional<std::string> do_key(const Key& key) {
    press(key);
    return std::nullopt;
}

std::optional<std::string> do_type(const Type& type) {
    for (char c : type.text) press(key_for_char(c));
    return std::nullopt;
}

std::optional<std::string> do_menu(const Menu& menu) {
    // The letter after the ampersand is the mnemonic: in "E&xit" the find gives 1 and caption[2]
    // is 'x'. Without an ampersand npos + 1 wraps to 0, so the caption's first character is
    // pressed.
    std::size_t amp = menu.caption.find('&');
    Key k = key_for_char(menu.caption[amp + 1]);
    k.shift = false;  // a menu's letter is the same in either case
    press(k);
    return std::nullopt;
}

std::optional<std::string> do_click(const Click& click) {
    HWND active = GetActiveWindow();
    if (active == HWND{}) return "no window is active";
    // A library form's controls are found by component name. Any other window, such as a message
    // box, has no such names, so its children are matched by their text below.
    if (TWinControl* form = library_control(active)) {
        TControl* control = find_control(form, click.name);
        if (!control) return "the active form has no control " + click.name;
        // The centre is taken in the control's own coordinates, (37, 12) for one of 75 x 25, and
        // needs the conversion because the click is given in screen coordinates.
        TPoint centre = control->ClientToScreen(Point(control->Width() / 2, control->Height() / 2));
        headless::click(centre.x, centre.y);
        return std::nullopt;
    }
    HWND child = find_child_by_text(active, click.name);
    if (child == HWND{}) return "the active window has no control " + click.name;
    RECT r;
    GetWindowRect(child, &r);
    headless::click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return std::nullopt;
}

// Finds the button by its control ID among the box's direct children, so the answer does not
// depend on the button's caption.
std::optional<std::string> answer_open_box(machine::WindowId box, int id) {
    HWND window{Word(box)};
    for (HWND b = GetWindow(window, GW_CHILD); b != HWND{}; b = GetWindow(b, GW_HWNDNEXT)) {
        if (GetWindowWord(b, GWW_ID) != id) continue;
        RECT r;
        GetWindowRect(b, &r);
        headless::click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return std::nullopt;
    }
    return "the open message box has no " + answer_name(id) + " button";
}

SnapshotResult do_snapshot(const Snapshot& snapshot, const std::filesystem::path& folder) {
    const bool active = snapshot.window == "active";
    HWND window = active ? GetActiveWindow() : find_form(snapshot.window);
    std::string who = active ? "of the active window" : "of " + snapshot.window;
    // A window that is not found and one without a surface both end as null here, and so give the
    // same message.
    const machine::Surface* surface = window != HWND{} ? win16::surface_of(window) : nullptr;
    if (!surface) return {false, "snapshot " + who + ": no such window"};
    std::filesystem::path target = folder / std::filesystem::path(snapshot.file);
    std::error_code ec;
    // A folder that exists already is no error to create_directories, though it returns false
    // then; that is why ec is tested and not the result. If ec is set, the snapshot is not
    // attempted.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    if (ec || !headless::snapshot(window, target.string()))
        return {false, "snapshot " + who + ": " + snapshot.file + " could not be written"};
    return {true, "snapshot " + who + " " + std::to_string(surface->width()) + "x" +
                      std::to_string(surface->height()) + " written to " + snapshot.file};
}

}  // namespace sim
