// The transcript of a run: lines stamped with virtual time, and the drivers that write them as the core talks to the machine.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "system/machine/Clock.h"
#include "system/machine/Display.h"
#include "system/machine/Tray.h"
#include "system/drivers/headless/HeadlessDisplay.h"
#include "system/drivers/headless/HeadlessTray.h"
#include "system/drivers/headless/VirtualClock.h"

namespace sim {

class Transcript {
public:
    Transcript(std::ostream& out, machine::Clock& clock) : out_(out), clock_(clock) {}
    // "  1000 ms  " and the text.
    void line(const std::string& text);

private:
    std::ostream& out_;
    machine::Clock& clock_;
};

// A text in double quotes, with \" \\ \n and \xNN for what would break the line.
std::string quoted(std::string_view text);
// MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 and the like; MB_OK for 0.
std::string box_style_text(unsigned style);
// MB_ICONEXCLAMATION, 0, 0xFFFF: a beep as MessageBeep was given it.
std::string beep_text(unsigned type);

// The names the program's icon resources go by, found by handle: LoadIcon gives one shared
// handle per resource, so loading them all once tells which one a record carries.
class IconNames {
public:
    IconNames();
    // "none" for 0, the resource's name, or "?" for a picture that is none of them.
    std::string name_of(unsigned handle) const;

private:
    std::map<unsigned, std::string> names_;
};

// One Shell_NotifyIcon call as the transcript shows it.
std::string describe_tray_call(const machine::TrayCall& call, const IconNames& icons);

// Passes everything on to the headless display and writes what the user would notice: windows
// appearing, disappearing, minimized or leaving the task bar, message boxes, beeps and the
// shell's calls.
class RecordingDisplay : public machine::Display {
public:
    RecordingDisplay(headless::HeadlessDisplay& inner, Transcript& transcript, const IconNames& icons)
        : inner_(inner), transcript_(transcript), icons_(icons) {}

    // Every box from now on gets this answer when no single answer is queued; 0 lets input decide.
    void answer_all(int id) { answer_all_ = id; }

    void window_created(machine::WindowId id, const machine::WindowState& state) override;
    void window_changed(machine::WindowId id, const machine::WindowState& before,
                        const machine::WindowState& now) override;
    void window_destroyed(machine::WindowId id) override;
    void present(machine::WindowId id, const machine::Surface& surface, machine::Rect rect) override {
        inner_.present(id, surface, rect);
    }
    void beep(unsigned type) override;
    machine::ScreenSize screen_size() override { return inner_.screen_size(); }
    int pixels_per_inch() override { return inner_.pixels_per_inch(); }
    std::optional<int> message_box_opened(const machine::MessageBoxInfo& info) override;
    void message_box_closed(machine::WindowId box, int result) override;

private:
    // What of a window's state the transcript follows.
    struct Seen {
        machine::Visibility visibility = machine::Visibility::hidden;
        bool in_task_bar = false;
        friend bool operator==(const Seen&, const Seen&) = default;
    };
    void follow(machine::WindowId id, const machine::WindowState& state);
    std::string window_name(machine::WindowId id, const machine::WindowState& state) const;

    headless::HeadlessDisplay& inner_;
    Transcript& transcript_;
    const IconNames& icons_;
    int answer_all_ = 0;
    std::map<machine::WindowId, std::pair<std::string, Seen>> seen_;
    std::map<machine::WindowId, std::string> box_captions_;
    std::set<machine::WindowId> boxes_;
};

// The headless notification area, with each Shell_NotifyIcon call a transcript line.
class RecordingTray : public machine::Tray {
public:
    RecordingTray(headless::HeadlessTray& inner, Transcript& transcript, const IconNames& icons)
        : inner_(inner), transcript_(transcript), icons_(icons) {}
    void icon_added(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) override {
        inner_.icon_added(icon, info);
    }
    void icon_changed(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) override {
        inner_.icon_changed(icon, info);
    }
    void icon_removed(const machine::TrayIconId& icon) override { inner_.icon_removed(icon); }
    void notify_called(const machine::TrayCall& call) override;

private:
    headless::HeadlessTray& inner_;
    Transcript& transcript_;
    const IconNames& icons_;
};

// The headless clock with a look at the program each time its loop is about to wait: the
// moment everything the last messages did has happened.
class ObservingClock : public machine::Clock {
public:
    ObservingClock(headless::VirtualClock& inner, std::function<void()> before_wait)
        : inner_(inner), before_wait_(std::move(before_wait)) {}
    machine::Millis now() override { return inner_.now(); }
    void wait_until(std::optional<machine::Millis> deadline) override {
        if (before_wait_) before_wait_();
        inner_.wait_until(deadline);
    }

private:
    headless::VirtualClock& inner_;
    std::function<void()> before_wait_;
};

}  // namespace sim
