// The machine brindlow runs on: the host's own drivers, set up as the launcher's settings say.
#pragma once

#include <memory>
#include <string>

#include "system/machine/Display.h"
#include "system/machine/Machine.h"
#include "system/machine/Tray.h"
#include "system/drivers/host/EndSignals.h"
#include "system/drivers/host/HostClock.h"
#include "launcher/HostDisks.h"
#include "launcher/HostSetup.h"

namespace x11 {
class X11Display;
}
namespace sni {
class SniTray;
}

namespace launcher {

class AutoTray;

// Building one installs it as the machine and brings the core to its state at program load;
// destroying it takes it away again. One at a time. The display is the X desktop ($DISPLAY) when
// it can be reached, else the console's, which says why on standard error as soon as the program
// starts its cycle. The notification area is chosen by BRINDLOW_TRAY: auto (the default) takes a
// StatusNotifierItem host on the session bus, else the desktop's XEmbed tray, else waits for
// whichever comes first; an item the host does not show (its watcher drops it) goes to the XEmbed
// tray, saying so. sni, xembed and console take that one, and say what they wait for. Without a
// desktop the console shows the icon unless sni is asked for. SIGTERM, SIGINT and SIGHUP end the
// program as E&xit does, through the quit message.
class HostMachine {
public:
    explicit HostMachine(const HostSetup& setup);
    // On disks made already, so that what they lack can be said before the desktop is reached.
    HostMachine(std::unique_ptr<HostDisks> disks, const HostSetup& setup);
    ~HostMachine();
    HostMachine(const HostMachine&) = delete;
    HostMachine& operator=(const HostMachine&) = delete;

    HostDisks& disks() { return *disks_; }
    host::HostClock& clock() { return clock_; }
    machine::Display& display() { return *display_; }
    // The notification area in use; while no host is known, the one that waits for the first.
    machine::Tray& tray() { return *tray_; }
    // The desktop driver, null when the console stands in for it.
    x11::X11Display* desktop() { return desktop_; }
#ifdef BRINDLOW_HAVE_SNI
    sni::SniTray* sni_tray() { return sni_.get(); }
#endif
    // What the set-up lacks, for the program's message ("" when nothing).
    std::string problem() const { return disks_->problem(); }

private:
    // BRINDLOW_TRAY's choice, over tray_, which starts as the display's own notification area.
    void choose_tray();
    void take_auto_tray();
    void take_sni_tray();
    void take_xembed_tray();
    void take_console_tray();

    std::unique_ptr<HostDisks> disks_;
    TrayChoice tray_choice_;
    host::HostClock clock_;
    host::EndSignals signals_;
    std::unique_ptr<machine::Tray> own_tray_;  // a backend that is not part of the display
    std::unique_ptr<machine::Display> display_;
    machine::Tray* tray_ = nullptr;
    x11::X11Display* desktop_ = nullptr;
#ifdef BRINDLOW_HAVE_SNI
    std::unique_ptr<sni::SniTray> sni_;
#endif
    std::unique_ptr<AutoTray> waiting_;  // chooses between the item and the XEmbed tray
    machine::Machine machine_;
};

}  // namespace launcher
