// Installing the host machine.
#include "system/machine/host/HostMachine.h"

#include <malloc.h>

#include "system/machine/Trace.h"
#include "system/machine/fonts/Fonts.h"
#include "system/machine/host/ConsoleTray.h"
#include "system/win16/Reset.h"

#ifdef BRINDLOW_HAVE_X11
#include "system/machine/x11/X11Display.h"
#endif

namespace host {

HostMachine::HostMachine() : HostMachine(disk_setup_from_environment()) {}

// The topics are chosen before the disk is made, so that its set-up is traced too.
HostMachine::HostMachine(HostDiskSetup setup)
    : disk_((machine::set_trace_topics_from_environment(), std::move(setup))) {
    std::string why;
    bool reached = false;
#ifdef BRINDLOW_HAVE_X11
    if (auto desktop = x11::X11Display::open(nullptr, &why, &reached)) {
        desktop_ = desktop.get();
        clock_.add_source(desktop_);
        tray_ = &desktop->tray();
        display_ = std::move(desktop);
    }
#else
    why = "this build has no X11 driver";
#endif
    if (!display_) {
        std::string said = reached ? why : "no X display (" + why + ")";
        auto console = std::make_unique<ConsoleTray>("brindlow: " + said + "; the tray icon is shown on standard output");
        clock_.add_source(console.get());
        display_ = std::make_unique<ConsoleDisplay>(*console);
        tray_ = console.get();
        own_tray_ = std::move(console);
    }
    clock_.add_source(&signals_);
    // After a burst of text (start-up, a window shown, a tip), the font engine goes and the heap
    // gives back the pages its work left free.
    clock_.set_before_sleep([] {
        if (machine::fonts::release_faces()) malloc_trim(0);
    });
    machine_.disk = &disk_;
    machine_.clock = &clock_;
    machine_.display = display_.get();
    machine_.tray = tray_;
    machine::install(&machine_);
    win16::reset_system();
}

HostMachine::~HostMachine() {
    if (machine::installed() && &machine::current() == &machine_) machine::install(nullptr);
}

}  // namespace host
