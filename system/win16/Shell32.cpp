// shell32: Shell_NotifyIcon over the notification area's icons, and the mouse on them.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "system/machine/Machine.h"
#include "system/machine/Trace.h"
#include "system/machine/Tray.h"
#include "system/win16/UserIcons.h"
#include "system/win16/Reset.h"
#include "system/win16/KernelSelectors.h"
#include "system/win16/LittleEndian.h"
#include "system/win16/Shell.h"
#include "system/win16/ShellPicture.h"
#include "system/win16/User.h"
#include "system/win16/Win32Builtins.h"

namespace win16 {
namespace {

// The longest record the call log keeps; cbSize beyond it is the caller's fault, not a reason
// to copy megabytes.
constexpr DWORD MaxLoggedRecord = 512;
constexpr int DefaultDoubleClickSize = 4;

struct Icon {
    HWND window{};
    DWORD id = 0;
    UINT callback_message = 0;
    HICON picture{};  // the shell's own copy
    std::uint32_t picture_serial = 0;
    // The caller's icon the copy was made from (or found equal to): naming it again, alive and
    // with the same serial, is the same picture, and costs neither a comparison nor a copy.
    HICON source{};
    std::uint32_t source_serial = 0;
    std::string tip;
    // What the tray was last given, its picture converted only when the copy changes.
    machine::TrayIconInfo shown;
    std::uint32_t shown_serial = 0;
};

// The last press, for making double clicks.
struct LastPress {
    machine::TrayIconId icon;
    machine::MouseButton button = machine::MouseButton::none;
    DWORD time = 0;
    int x = 0, y = 0;
};

struct Area {
    std::vector<Icon> icons;
    std::optional<LastPress> last_press;
    bool host_replaced = false;  // the icons go to the new host at the loop's next turn
    TrayMenuFinder menu_finder = nullptr;
};

Area& area() {
    static Area a;
    return a;
}

// The copies belong to GDI's tables, which a reset empties as well.
const ResetHook reset_shell{[] { area() = Area{}; }};

machine::Tray* tray() { return machine::installed() ? machine::current().tray : nullptr; }

struct Record {
    DWORD size = 0;
    DWORD window = 0;
    DWORD id = 0;
    DWORD flags = 0;
    DWORD callback_message = 0;
    DWORD icon = 0;
    // Held in place: a record that changes nothing allocates nothing.
    std::array<char, NotifyTipBytes> tip_chars{};
    std::size_t tip_length = 0;
    std::string_view tip() const { return {tip_chars.data(), tip_length}; }
};

// Reads only what the flags ask for, each part through the flat address.
std::optional<Record> read_record(DWORD address) {
    std::array<Byte, NotifyHeaderSize> head;
    if (!flat_read(address, head.data(), NotifyHeaderSize)) return std::nullopt;
    Record r;
    r.size = get_le32(&head[0]);
    r.window = get_le32(&head[4]);
    r.id = get_le32(&head[8]);
    r.flags = get_le32(&head[12]);
    DWORD needed = NotifyHeaderSize;
    if (r.flags & NIF_MESSAGE) needed = std::max<DWORD>(needed, 20);
    if (r.flags & NIF_ICON) needed = std::max<DWORD>(needed, NotifyTipOffset);
    if (r.flags & NIF_TIP) needed = NotifyMinSize;
    if (r.size < needed) return std::nullopt;
    Byte field[4];
    if (r.flags & NIF_MESSAGE) {
        if (!flat_read(address + 16, field, 4)) return std::nullopt;
        r.callback_message = get_le32(field);
    }
    if (r.flags & NIF_ICON) {
        if (!flat_read(address + 20, field, 4)) return std::nullopt;
        r.icon = get_le32(field);
    }
    if (r.flags & NIF_TIP) {
        std::array<char, NotifyTipBytes>& tip = r.tip_chars;
        if (!flat_read(address + NotifyTipOffset, tip.data(), NotifyTipBytes)) return std::nullopt;
        r.tip_length = std::size_t(std::find(tip.begin(), tip.begin() + NotifyTipMaxChars, '\0') - tip.begin());
    }
    return r;
}

// Both widths name the window: the 16-bit handle, or its 32-bit handle (high word set).
HWND window_of(DWORD value) { return HIWORD(value) ? hwnd_from32(value) : HWND{LOWORD(value)}; }

machine::TrayIconId key_of(const Icon& icon) { return {static_cast<Word>(icon.window), icon.id}; }

const machine::TrayIconInfo& info_of(Icon& icon) {
    machine::TrayIconInfo& info = icon.shown;
    if (icon.picture_serial != icon.shown_serial) {
        info.has_picture = icon.picture != HICON{};
        info.picture = info.has_picture ? tray_picture_of(icon.picture) : machine::TrayPicture{};
        info.picture_key = icon.picture_serial;
        icon.shown_serial = icon.picture_serial;
    }
    if (info.tip != icon.tip) info.tip = icon.tip;
    return info;
}

std::vector<Icon>::iterator find(HWND window, DWORD id) {
    return std::find_if(area().icons.begin(), area().icons.end(),
                        [&](const Icon& i) { return i.window == window && i.id == id; });
}

void drop_picture(Icon& icon) {
    if (icon.picture != HICON{}) release_tray_picture(icon.picture);
    icon.picture = icon.source = HICON{};
    icon.picture_serial = icon.source_serial = 0;
}

// A picture the caller named is copied, so the caller may change or destroy its own; an hIcon
// that names no icon refuses the call rather than showing nothing silently. Sets changed when
// the picture shown is another one now.
bool take_picture(const Record& r, Icon& icon, bool& changed) {
    if (r.icon == 0) {
        changed = icon.picture != HICON{};
        drop_picture(icon);
        return true;
    }
    if (HIWORD(r.icon) != 0) return false;
    const HICON given{LOWORD(r.icon)};
    const std::uint32_t serial = icon_serial(given);
    if (serial == 0) return false;
    if (icon.picture != HICON{} && given == icon.source && serial == icon.source_serial) return true;
    // Another icon with the same pixels (a caller that copies its picture each time) needs no copy.
    if (icon.picture == HICON{} || !same_icon_picture(given, icon.picture)) {
        HICON copy = copy_tray_picture(given);
        if (copy == HICON{}) return false;
        drop_picture(icon);
        icon.picture = copy;
        icon.picture_serial = icon_serial(copy);
        changed = true;
    }
    icon.source = given;
    icon.source_serial = serial;
    return true;
}

bool add(const Record& r, HWND window) {
    if (!IsWindow(window) || find(window, r.id) != area().icons.end()) return false;
    Icon icon{};
    icon.window = window;
    icon.id = r.id;
    bool changed = false;
    if ((r.flags & NIF_ICON) && !take_picture(r, icon, changed)) return false;
    if (r.flags & NIF_MESSAGE) icon.callback_message = UINT(r.callback_message);
    if (r.flags & NIF_TIP) icon.tip = r.tip();
    area().icons.push_back(std::move(icon));
    Icon& added = area().icons.back();
    if (machine::Tray* t = tray()) t->icon_added(key_of(added), info_of(added));
    return true;
}

bool modify(const Record& r, HWND window) {
    auto it = find(window, r.id);
    if (it == area().icons.end()) return false;
    // A caller that names the same picture at every change (a new tip each second) costs the
    // shell neither a copy nor a conversion, and an unchanged record goes no further.
    bool changed = false;
    if ((r.flags & NIF_ICON) && !take_picture(r, *it, changed)) return false;
    if (r.flags & NIF_MESSAGE) it->callback_message = UINT(r.callback_message);
    if ((r.flags & NIF_TIP) && it->tip != r.tip()) {
        it->tip = r.tip();
        changed = true;
    }
    // The tray hears only of a difference from what it was last given.
    if (machine::Tray* t = tray(); t && changed) t->icon_changed(key_of(*it), info_of(*it));
    return true;
}

bool remove(HWND window, DWORD id) {
    auto it = find(window, id);
    if (it == area().icons.end()) return false;
    machine::TrayIconId key = key_of(*it);
    drop_picture(*it);
    area().icons.erase(it);
    if (area().last_press && area().last_press->icon == key) area().last_press.reset();
    if (machine::Tray* t = tray()) t->icon_removed(key);
    return true;
}

bool notify(DWORD message, DWORD address) {
    std::optional<Record> r = read_record(address);
    if (!r) return false;
    HWND window = window_of(r->window);
    if (window == HWND{}) return false;
    switch (message) {
        case NIM_ADD: return add(*r, window);
        case NIM_MODIFY: return modify(*r, window);
        case NIM_DELETE: return remove(window, r->id);
        default: return false;
    }
}

std::vector<std::uint8_t> logged_bytes(DWORD address) {
    Byte size_field[4];
    if (!flat_read(address, size_field, 4)) return {};
    DWORD size = std::min(get_le32(size_field), MaxLoggedRecord);
    std::vector<std::uint8_t> bytes(size);
    if (!flat_read(address, bytes.data(), size)) return {};
    return bytes;
}

UINT mouse_message(machine::MouseAction action, machine::MouseButton button, bool double_click) {
    if (action == machine::MouseAction::move) return WM_MOUSEMOVE;
    UINT base = button == machine::MouseButton::left    ? WM_LBUTTONDOWN
                : button == machine::MouseButton::right ? WM_RBUTTONDOWN
                                                        : WM_MBUTTONDOWN;
    if (action == machine::MouseAction::release) return base + 1;
    return double_click ? base + 2 : base;
}

int half_metric(int index) {
    int size = GetSystemMetrics(index);
    return (size > 0 ? size : DefaultDoubleClickSize) / 2;
}

// The second press of the same button on the same icon, soon enough and near enough, is a
// double click; the press after a double click starts afresh.
bool is_double_click(const machine::TrayIconId& icon, machine::MouseButton button, int x, int y, DWORD now) {
    const std::optional<LastPress>& last = area().last_press;
    bool pair = last && last->icon == icon && last->button == button && now - last->time <= GetDoubleClickTime() &&
                std::abs(x - last->x) <= half_metric(SM_CXDOUBLECLK) &&
                std::abs(y - last->y) <= half_metric(SM_CYDOUBLECLK);
    if (pair) {
        area().last_press.reset();
    } else {
        area().last_press = LastPress{icon, button, now, x, y};
    }
    return pair;
}

}  // namespace

DWORD shell_notify_icon(DWORD message, DWORD record) {
    bool result = notify(message, record);
    if (machine::Tray* t = tray(); t && t->wants_calls()) t->notify_called({message, logged_bytes(record), result});
    return result ? 1 : 0;
}

std::vector<TrayIconView> tray_icons() {
    std::vector<TrayIconView> out;
    for (const Icon& i : area().icons) out.push_back({i.window, i.id, i.callback_message, i.picture, i.tip});
    return out;
}

void deliver_tray_mouse(const machine::TrayIconId& key, int screen_x, int screen_y, machine::MouseAction action,
                        machine::MouseButton button, TrayPress press) {
    HWND window{Word(key.window)};
    auto it = find(window, key.id);
    if (it == area().icons.end()) return;
    if (action != machine::MouseAction::move && button == machine::MouseButton::none) return;
    bool double_click = false;
    if (action == machine::MouseAction::press && press == TrayPress::alone)
        area().last_press.reset();
    else if (action == machine::MouseAction::press)
        double_click = is_double_click(key, button, screen_x, screen_y, GetTickCount());
    if (it->callback_message == 0) return;
    PostMessage(window, it->callback_message, WPARAM(it->id), LPARAM(mouse_message(action, button, double_click)));
}

void tray_host_replaced() { area().host_replaced = true; }

void tray_catch_up() {
    if (!area().host_replaced) return;
    area().host_replaced = false;
    machine::Tray* t = tray();
    if (!t) return;
    BRINDLOW_TRACE(tray, "the shell adds its %zu icon(s) to the new host", area().icons.size());
    // A backend may say again that its host went while it is being given the icons: that turn
    // is the next one, never a loop inside this one.
    for (Icon& i : area().icons) t->icon_added(key_of(i), info_of(i));
}

void set_tray_menu_finder(TrayMenuFinder finder) { area().menu_finder = finder; }

namespace {

TrayMenuLink menu_link(const machine::TrayIconId& key) {
    HWND window{Word(key.window)};
    if (!area().menu_finder || find(window, key.id) == area().icons.end()) return {};
    TrayMenuLink link = area().menu_finder(window);
    if (!IsMenu(link.menu) || !IsWindow(link.commands)) return {};
    return link;
}

}  // namespace

TrayMenu tray_menu(const machine::TrayIconId& icon) {
    TrayMenuLink link = menu_link(icon);
    if (link.menu == HMENU{}) return {};
    return {menu_serial(link.menu), menu_entries(link.menu)};
}

std::uint32_t tray_menu_serial(const machine::TrayIconId& icon) {
    TrayMenuLink link = menu_link(icon);
    return link.menu == HMENU{} ? 0 : menu_serial(link.menu);
}

TrayMenuChoice choose_tray_menu_item(const machine::TrayIconId& icon, std::size_t position, UINT command) {
    TrayMenuLink link = menu_link(icon);
    if (link.menu == HMENU{}) return TrayMenuChoice::no_item;
    std::vector<MenuEntry> items = menu_entries(link.menu);
    if (position >= items.size() || items[position].id != command) return TrayMenuChoice::no_item;
    UINT state = items[position].state;
    if (state & MF_SEPARATOR) return TrayMenuChoice::separator;
    if (state & (MF_GRAYED | MF_DISABLED)) return TrayMenuChoice::disabled;
    PostMessage(link.commands, WM_COMMAND, WPARAM(command), 0);
    return TrayMenuChoice::posted;
}

void tray_menu_opening(const machine::TrayIconId& icon) {
    TrayMenuLink link = menu_link(icon);
    if (link.menu == HMENU{} || message_waiting(link.commands, WM_INITMENUPOPUP)) return;
    PostMessage(link.commands, WM_INITMENUPOPUP, WPARAM(Word(link.menu)), 0);
}

std::vector<Export32> shell32_exports() {
    auto notify_icon = [](DWORD message, DWORD record) { return shell_notify_icon(message, record); };
    return {export32("Shell_NotifyIcon", notify_icon), export32("Shell_NotifyIconA", notify_icon)};
}

}  // namespace win16
