// The headless notification area's records and its mouse.
#include "system/drivers/headless/HeadlessTray.h"

#include <algorithm>
#include <cstdio>

#include "system/win16/Shell.h"
#include "system/win16/User.h"

namespace headless {
namespace {

// Keeps two views of the notification area, a running log of events and the list of icons shown
// now, and plays the mouse on those icons. The shell's callbacks write both views, while
// notify_called logs the raw calls separately. Mouse input goes the other way, into the core, with
// the cursor moved before the button is delivered. The describe functions format the logged
// records.
std::string key_text(const machine::TrayIconId& icon) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%04X:%u", unsigned(icon.window), unsigned(icon.id));
    return text;
}

std::string info_text(const machine::TrayIconInfo& info) {
    // Appended piece by piece: gcc 12 at -O3 takes the temporaries of "a" + b + "c" for an
    // overlapping copy (-Wrestrict).
    std::string text = " \"";
    text += info.tip;
    text += '"';
    // The size is added only when there is a picture; otherwise the line ends at the closing
    // quote.
    if (info.has_picture) {
        text += ' ';
        text += std::to_string(info.picture.width);
        text += 'x';
        text += std::to_string(info.picture.height);
    }
    return text;
}

}  // namespace

std::string describe(const TrayEvent& event) {
    switch (event.kind) {
        case TrayEvent::Kind::added: return "tray add " + key_text(event.icon) + info_text(event.info);
        case TrayEvent::Kind::changed: return "tray change " + key_text(event.icon) + info_text(event.info);
        case TrayEvent::Kind::removed: return "tray remove " + key_text(event.icon);
    }
    return {};
}

std::string describe(const machine::TrayCall& call) {
    static const char* const names[] = {"NIM_ADD", "NIM_MODIFY", "NIM_DELETE"};
    std::string text = "Shell_NotifyIcon ";
    // The bound guards the table index: 1 gives NIM_MODIFY, while 5 is printed as the number
    // itself.
    text += call.message < 3 ? names[call.message] : std::to_string(call.message);
    text += ' ';
    text += std::to_string(call.record.size());
    text += " bytes -> ";
    text += call.result ? "TRUE" : "FALSE";
    return text;
}

void HeadlessTray::icon_added(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) {
    tray_events_.push_back({TrayEvent::Kind::added, icon, info});
    // Dropping an earlier entry first keeps each icon in the list at most once; one added again
    // moves to the end.
    std::erase_if(shown_, [&](const auto& s) { return s.first == icon; });
    shown_.emplace_back(icon, info);
}

void HeadlessTray::icon_changed(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) {
    tray_events_.push_back({TrayEvent::Kind::changed, icon, info});
    // A change keeps the icon's place in the order. For an icon not shown, the event is logged but
    // nothing is added to the list.
    for (auto& s : shown_) {
        if (s.first == icon) s.second = info;
    }
}

void HeadlessTray::icon_removed(const machine::TrayIconId& icon) {
    tray_events_.push_back({TrayEvent::Kind::removed, icon, {}});
    std::erase_if(shown_, [&](const auto& s) { return s.first == icon; });
}

void HeadlessTray::notify_called(const machine::TrayCall& call) { tray_calls_.push_back(call); }

const machine::TrayIconInfo* HeadlessTray::tray_icon(const machine::TrayIconId& icon) const {
    for (const auto& s : shown_) {
        // Points into the vector, so use it before the next add, removal or host replacement.
        if (s.first == icon) return &s.second;
    }
    return nullptr;
}

void HeadlessTray::tray_press(const machine::TrayIconId& icon, int x, int y, machine::MouseButton button) {
    SetCursorPos(x, y);
    win16::deliver_tray_mouse(icon, x, y, machine::MouseAction::press, button);
}

void HeadlessTray::tray_release(const machine::TrayIconId& icon, int x, int y, machine::MouseButton button) {
    SetCursorPos(x, y);
    win16::deliver_tray_mouse(icon, x, y, machine::MouseAction::release, button);
}

void HeadlessTray::tray_click(const machine::TrayIconId& icon, int x, int y, machine::MouseButton button) {
    tray_press(icon, x, y, button);
    tray_release(icon, x, y, button);
}

void HeadlessTray::tray_double_click(const machine::TrayIconId& icon, int x, int y, machine::MouseButton button) {
    tray_click(icon, x, y, button);
    tray_click(icon, x, y, button);
}

void HeadlessTray::replace_tray_host() {
    // Emptied directly, so no removed events are logged. It comes before the shell is told, so
    // that icons added in response are not wiped.
    shown_.clear();
    win16::tray_host_replaced();
}

}  // namespace headless
