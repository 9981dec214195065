// The whole program on the headless machine: a script of waits, input and checks run from the loop's idle step.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "system/classlib/Application.h"
#include "system/drivers/headless/HeadlessInput.h"
#include "system/drivers/host/ConsoleTray.h"
#include "system/win16/Gdi.h"
#include "system/win16/KernelGlobalMemory.h"
#include "system/win16/UserIcons.h"
#include "system/win16/KernelSelectors.h"
#include "system/win16/User.h"
#include "tests/support/HeadlessTest.h"

namespace program_test {

constexpr std::int64_t MiB = 1024 * 1024;

// What the shell shows of the program's icon: the name of the image, and the tip.
struct TrayView {
    std::string image;  // "" for none shown
    std::string tip;
    friend bool operator==(const TrayView&, const TrayView&) = default;
};
inline std::ostream& operator<<(std::ostream& os, const TrayView& v) {
    return os << "{" << (v.image.empty() ? "no icon" : v.image) << ", \"" << v.tip << "\"}";
}

// What the program holds of the system's resources.
struct Counts {
    int windows, timers, gdi, dcs, icons;
    std::size_t selectors, blocks;
    friend bool operator==(const Counts&, const Counts&) = default;
};
inline std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << "{windows " << c.windows << ", timers " << c.timers << ", GDI " << c.gdi << ", DCs " << c.dcs
              << ", icons " << c.icons << ", selectors " << c.selectors << ", blocks " << c.blocks << "}";
}

class ProgramTest : public HeadlessTest {
protected:
    // A swap file of 1 MiB in the Windows directory with 31 MiB free on C: (3 %, "ICON_2").
    ProgramTest() {
        disk().set_windows_directory("C:\\WINDOWS");
        disk().add_folder("C:\\WINDOWS");
        disk().add_file("C:\\WINDOWS\\win386.swp", MiB);
        disk().set_free_space('C', 31 * MiB);
    }

    headless::MemoryDisk& disk() { return machine.disk(); }
    headless::HeadlessDisplay& display() { return machine.display(); }
    headless::HeadlessTray& area() { return machine.tray(); }
    machine::Millis now() { return machine.clock().now(); }

    // ---- the script -----------------------------------------------------------------------------

    // Runs once the loop has nothing more to do at the present moment.
    void then(std::function<void()> step) { script_.push_back({0, std::move(step)}); }
    // Lets ms of virtual time pass, timers and all.
    void wait(machine::Millis ms) {
        script_.push_back({ms, nullptr});
        script_time_ += ms;
    }
    // The script is meant to end the program before its last step.
    void expect_early_end() { early_end_expected_ = true; }

    // Runs the program with the script; when the script is done and the program still runs,
    // it is told to end as "E&xit" would. Returns the exit code. A program that ends with steps
    // left fails the test unless that was expected, since those steps' checks never ran.
    int run() {
        machine.clock().set_idle([this] { return next_step(); });
        int code = RunBrindlow();
        machine.clock().set_idle(nullptr);
        if (!early_end_expected_ && !script_.empty())
            ADD_FAILURE() << "the program ended at " << now() << " ms with " << script_.size() << " steps left";
        return code;
    }
    // Whether the program ended before its script was done.
    bool ended_early() const { return !script_.empty(); }

    // The mouse on the icon as steps of the script. Clicks stay further apart than the double
    // click time, so that the shell makes no double click of them.
    void click_icon(machine::MouseButton button = machine::MouseButton::left, int x = 900, int y = 740) {
        apart_from_last_click();
        then([this, button, x, y] { tray_click(button, x, y); });
    }
    void double_click_icon(machine::MouseButton button = machine::MouseButton::left) {
        apart_from_last_click();
        then([this, button] { tray_double_click(button); });
    }
    // Opens the tray menu and chooses an item by its mnemonic letter.
    void menu(char letter) {
        click_icon(machine::MouseButton::right);
        then([letter] { headless::key_press(letter); });
    }

    // ---- what shows -----------------------------------------------------------------------------

    TrayView tray() {
        const auto& shown = area().tray_shown();
        if (shown.empty()) return {};
        const machine::TrayIconInfo& info = shown.front().second;
        return {info.has_picture ? host::ConsoleTray::resource_name_of(info.picture) : "(no picture)", info.tip};
    }
    machine::TrayIconId tray_key() {
        const auto& shown = area().tray_shown();
        return shown.empty() ? machine::TrayIconId{} : shown.front().first;
    }
    static std::string tip_of(const std::string& figures) { return "disk space used by swap file: " + figures; }

    const machine::WindowState* window_of(HWND h) { return display().window(static_cast<Word>(h)); }
    bool shown(HWND h) {
        const machine::WindowState* s = window_of(h);
        return s && s->visibility == machine::Visibility::shown;
    }
    // Top-level windows the desktop shows (or shows minimized), and task-bar entries.
    int windows_on_screen() {
        int n = 0;
        for (const auto& [id, s] : display().windows()) n += s.visibility != machine::Visibility::hidden;
        return n;
    }
    int task_bar_entries() {
        int n = 0;
        for (const auto& [id, s] : display().windows()) n += s.in_task_bar && s.visibility != machine::Visibility::hidden;
        return n;
    }

    // ---- input ----------------------------------------------------------------------------------

    // The shell's mouse on the icon now, at a screen point of its own.
    void tray_click(machine::MouseButton button = machine::MouseButton::left, int x = 900, int y = 740) {
        area().tray_click(tray_key(), x, y, button);
    }
    void tray_double_click(machine::MouseButton button = machine::MouseButton::left) {
        area().tray_double_click(tray_key(), 900, 740, button);
    }
    void click_control(TControl* control) {
        TPoint p = control->ClientToScreen(Point(control->Width() / 2, control->Height() / 2));
        headless::click(p.x, p.y);
    }
    // The dialog's field emptied and the text typed into it, at the caret.
    static void retype(const std::string& text) {
        headless::key_press(VK_END);
        for (int i = 0; i < 6; ++i) headless::key_press(VK_BACK);
        for (char c : text) headless::key_press(c == '-' ? VK_SUBTRACT : c == '+' ? VK_ADD : c);
    }

    // ---- what the program holds -----------------------------------------------------------------

    static Counts counts() {
        return {win16::window_count(), win16::timer_count(), win16::gdi_object_count(), win16::dc_count(), win16::icon_count(),
                win16::live_selector_count(), win16::live_block_count()};
    }

private:
    struct Step {
        machine::Millis wait;
        std::function<void()> action;
    };
    bool next_step() {
        if (script_.empty()) {
            if (!quit_posted_ && Application) {
                quit_posted_ = true;
                Application->Terminate();
                return true;
            }
            return false;
        }
        Step step = std::move(script_.front());
        script_.pop_front();
        if (step.action) step.action();
        else machine.clock().allow(step.wait);
        return true;
    }

    void apart_from_last_click() {
        constexpr machine::Millis apart = 600;
        if (last_click_ && script_time_ - *last_click_ < apart) wait(apart - (script_time_ - *last_click_));
        last_click_ = script_time_;
    }

    std::deque<Step> script_;
    machine::Millis script_time_ = 0;
    std::optional<machine::Millis> last_click_;
    bool early_end_expected_ = false;
    bool quit_posted_ = false;
};

}  // namespace program_test
