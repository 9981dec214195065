// What the host machine is made of, from the settings: drives, Windows directory, swap watched, tray, display.
#pragma once

#include <optional>
#include <string>

#include "launcher/Options.h"
#include "system/drivers/host/HostDisk.h"

namespace launcher {

struct HostSetup {
    host::HostDiskSetup disk;
    bool swap_in_use = false;  // the swap in use stands in for the Windows directory's win386.swp
    std::string meminfo = "/proc/meminfo";
    // The folder a user's own Windows directory was looked for in, when a Windows directory held
    // in memory stands in for it ("" when there is no home to look in).
    std::string looked_in;
    TrayChoice tray = TrayChoice::automatic;
    std::optional<std::string> display;  // unset: the X library's default
};

// The process's own environment.
Environment process_environment();

// C: is / unless a drive says otherwise; the Windows directory is the one set, else
// $XDG_CONFIG_HOME/brindlow, else ~/.config/brindlow. When none is set and that folder is not
// there (a first run), the Windows directory is one held in memory whose win386.swp is the swap
// in use, unless the swap file is asked for.
HostSetup host_setup(const Settings& settings, const Environment& env);

// What the user of a first run is told, in one line (without the program's name): where no
// Windows directory was found, and what the one held in memory shows, with the swap the meminfo
// file has now. "" when the set-up has a Windows directory of its own.
std::string first_run_words(const HostSetup& setup);

}  // namespace launcher
