// The machine brindlow runs on: the host's own drivers, set up from the environment.
#pragma once

#include <memory>
#include <string>

#include "system/machine/Display.h"
#include "system/machine/Machine.h"
#include "system/machine/host/EndSignals.h"
#include "system/machine/Tray.h"
#include "system/machine/host/HostClock.h"
#include "system/machine/host/HostDisk.h"

namespace x11 {
class X11Display;
}

namespace host {

// Building one installs it as the machine and brings the core to its state at program load;
// destroying it takes it away again. One at a time. The display and the notification area are
// the X desktop's ($DISPLAY, its XEmbed tray) when it can be reached, else the console's, which
// says why on standard error as soon as the program starts its cycle. SIGTERM, SIGINT and SIGHUP
// end the program as E&xit does, through the quit message.
class HostMachine {
public:
    HostMachine();
    explicit HostMachine(HostDiskSetup setup);
    ~HostMachine();
    HostMachine(const HostMachine&) = delete;
    HostMachine& operator=(const HostMachine&) = delete;

    HostDisk& disk() { return disk_; }
    HostClock& clock() { return clock_; }
    machine::Display& display() { return *display_; }
    machine::Tray& tray() { return *tray_; }
    // The desktop driver, null when the console stands in for it.
    x11::X11Display* desktop() { return desktop_; }
    // What the set-up lacks, for the program's message ("" when nothing).
    const std::string& problem() const { return disk_.problem(); }

private:
    HostDisk disk_;
    HostClock clock_;
    EndSignals signals_;
    std::unique_ptr<machine::Tray> own_tray_;  // a backend that is not part of the display
    std::unique_ptr<machine::Display> display_;
    machine::Tray* tray_ = nullptr;
    x11::X11Display* desktop_ = nullptr;
    machine::Machine machine_;
};

}  // namespace host
