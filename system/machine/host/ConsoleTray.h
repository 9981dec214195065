// The console notification area: with no desktop to show it on, each change of the tray icon's picture or tip is a line on standard output.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "system/machine/Display.h"
#include "system/machine/Wait.h"

namespace host {

class ConsoleTray : public machine::Display, public machine::WaitSource {
public:
    // notice is said once on standard error when the program first waits or shows something;
    // out receives the lines (standard output in the program).
    explicit ConsoleTray(std::string notice = {}, std::FILE* out = stdout, std::FILE* err = stderr);

    void tray_icon_added(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) override;
    void tray_icon_changed(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) override;
    void tray_icon_removed(const machine::TrayIconId& icon) override;
    // Nobody can answer on a console: the box is reported and takes its default button.
    std::optional<int> message_box_opened(const machine::MessageBoxInfo& info) override;
    int pixels_per_inch() override { return 120; }

    Wait prepare_wait() override;
    void dispatch(bool) override {}

    // The name of the program's icon resource with exactly these pixels, "" when none has them.
    static std::string resource_name_of(const machine::TrayPicture& picture);

private:
    void say_notice();
    void line(const std::string& text);
    std::string describe_picture(const machine::TrayIconInfo& info) const;

    std::string notice_;
    std::FILE* out_;
    std::FILE* err_;
    std::map<std::pair<machine::WindowId, std::uint32_t>, machine::TrayIconInfo> shown_;
};

// The local time of day as "12:34:56".
std::string local_time_of_day();
// A Windows-1252 text in UTF-8, for the terminal.
std::string utf8_of_cp1252(const std::string& text);

}  // namespace host
