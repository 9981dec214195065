// The headless notification area: records what the shell shows and every Shell_NotifyIcon call, and lets a test work the icons with the mouse.
#pragma once

#include <string>
#include <vector>

#include "system/machine/Tray.h"

namespace headless {

struct TrayEvent {
    enum class Kind { added, changed, removed };
    Kind kind = Kind::added;
    machine::TrayIconId icon;
    machine::TrayIconInfo info;  // added, changed
};

// One transcript line, e.g. `tray add 0x0021:0 "tip" 16x16`.
std::string describe(const TrayEvent& event);
std::string describe(const machine::TrayCall& call);

class HeadlessTray : public machine::Tray {
public:
    void icon_added(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) override;
    void icon_changed(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) override;
    void icon_removed(const machine::TrayIconId& icon) override;
    void notify_called(const machine::TrayCall& call) override;

    const std::vector<TrayEvent>& tray_events() const { return tray_events_; }
    const std::vector<machine::TrayCall>& tray_calls() const { return tray_calls_; }
    void clear_tray_records() {
        tray_events_.clear();
        tray_calls_.clear();
    }
    // The icons shown now, in the order the shell added them; null for one not shown.
    const std::vector<std::pair<machine::TrayIconId, machine::TrayIconInfo>>& tray_shown() const { return shown_; }
    const machine::TrayIconInfo* tray_icon(const machine::TrayIconId& icon) const;

    // The mouse on an icon at a screen position: the cursor goes there first (the program asks
    // GetCursorPos when the shell's message comes), then the shell hears of the button, at the
    // clock's present moment.
    void tray_press(const machine::TrayIconId& icon, int x, int y,
                    machine::MouseButton button = machine::MouseButton::left);
    void tray_release(const machine::TrayIconId& icon, int x, int y,
                      machine::MouseButton button = machine::MouseButton::left);
    void tray_click(const machine::TrayIconId& icon, int x, int y,
                    machine::MouseButton button = machine::MouseButton::left);
    // Press, release, press, release: the shell makes the second press a double click.
    void tray_double_click(const machine::TrayIconId& icon, int x, int y,
                           machine::MouseButton button = machine::MouseButton::left);

    // The desktop's tray host went away and a new one came: nothing is shown until the shell
    // adds its icons again, at the message loop's next turn.
    void replace_tray_host();

private:
    std::vector<TrayEvent> tray_events_;
    std::vector<machine::TrayCall> tray_calls_;
    std::vector<std::pair<machine::TrayIconId, machine::TrayIconInfo>> shown_;
};

}  // namespace headless
