// The console notification area: with no desktop to show it on, each change of the tray icon's picture or tip is a line on standard output, and message boxes take their default answer.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "system/machine/Display.h"
#include "system/machine/Tray.h"
#include "system/machine/Wait.h"

namespace host {

class ConsoleTray : public machine::Tray, public machine::WaitSource {
public:
    // notice is said once on standard error when the program first waits or shows something;
    // out receives the lines (standard output in the program).
    explicit ConsoleTray(std::string notice = {}, std::FILE* out = stdout, std::FILE* err = stderr);

    void icon_added(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) override;
    void icon_changed(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) override;
    void icon_removed(const machine::TrayIconId& icon) override;
    bool wants_calls() const override { return false; }

    Wait prepare_wait() override;
    void dispatch(bool) override {}

    // One line with the time of day, after the notice if it is still due.
    void line(const std::string& text);

    // The name of the program's icon resource with exactly these pixels, "" when none has them.
    static std::string resource_name_of(const machine::TrayPicture& picture);

private:
    void say_notice();
    std::string describe_picture(const machine::TrayIconInfo& info) const;

    std::string notice_;
    std::FILE* out_;
    std::FILE* err_;
    std::map<std::pair<machine::WindowId, std::uint32_t>, machine::TrayIconInfo> shown_;
};

// The display beside the console's notification area: no windows to show, and nobody to answer a
// box, which is reported among the tray's lines and takes its default button.
class ConsoleDisplay : public machine::Display {
public:
    explicit ConsoleDisplay(ConsoleTray& lines) : lines_(lines) {}
    std::optional<int> message_box_opened(const machine::MessageBoxInfo& info) override;
    int pixels_per_inch() override { return 120; }

private:
    ConsoleTray& lines_;
};

// The local time of day as "12:34:56".
std::string local_time_of_day();

}  // namespace host
