// The smallest machine the thunk, shell and bridge tests need: a display that answers message
// boxes, a notification area that records, and a clock that moves only when told.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "system/machine/Clock.h"
#include "system/machine/Display.h"
#include "system/machine/Machine.h"
#include "system/machine/Tray.h"
#include "system/win16/Reset.h"

namespace thunk_test {

class Clock : public machine::Clock {
public:
    machine::Millis now() override { return now_; }
    void wait_until(std::optional<machine::Millis> deadline) override {
        if (deadline && *deadline > now_) now_ = *deadline;
    }
    void advance(machine::Millis ms) { now_ += ms; }

private:
    machine::Millis now_ = 1000;
};

class Display : public machine::Display {
public:
    std::optional<int> message_box_opened(const machine::MessageBoxInfo& info) override {
        boxes.push_back(info);
        if (answers.empty()) return 2;  // IDCANCEL: an unexpected box must not hang the test
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<int> answers;
    std::vector<machine::MessageBoxInfo> boxes;
};

class Tray : public machine::Tray {
public:
    void icon_added(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) override {
        events.push_back({"add", icon, info});
    }
    void icon_changed(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) override {
        events.push_back({"change", icon, info});
    }
    void icon_removed(const machine::TrayIconId& icon) override { events.push_back({"remove", icon, {}}); }
    void notify_called(const machine::TrayCall& call) override { calls.push_back(call); }

    struct TrayEvent {
        std::string what;
        machine::TrayIconId icon;
        machine::TrayIconInfo info;
    };
    std::vector<TrayEvent> events;
    std::vector<machine::TrayCall> calls;
};

// Installs itself and boots the core afresh; uninstalls on the way out.
struct Machine {
    Clock clock;
    Display display;
    Tray tray;
    machine::Machine m{nullptr, &clock, &display, &tray};
    Machine() {
        machine::install(&m);
        win16::reset_system();
    }
    ~Machine() {
        win16::reset_system();
        machine::install(nullptr);
    }
};

}  // namespace thunk_test
