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
    TrayChoice tray = TrayChoice::automatic;
    std::optional<std::string> display;  // unset: the X library's default
};

// The process's own environment.
Environment process_environment();

// C: is / unless a drive says otherwise; the Windows directory is the one set, else
// $XDG_CONFIG_HOME/brindlow, else ~/.config/brindlow.
HostSetup host_setup(const Settings& settings, const Environment& env);

}  // namespace launcher
