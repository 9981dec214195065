// Installing the host machine.
#include "launcher/HostMachine.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "launcher/AutoTray.h"
#include "system/machine/Trace.h"
#include "system/drivers/host/ConsoleTray.h"
#include "system/drivers/host/IdleMemory.h"
#include "system/win16/Reset.h"

#ifdef BRINDLOW_HAVE_X11
#include "system/drivers/x11/X11Display.h"
#endif
#ifdef BRINDLOW_HAVE_SNI
#include "system/drivers/sni/SniTray.h"
#endif

namespace launcher {
namespace {

enum class TrayMode { automatic, sni, xembed, console };

TrayMode tray_mode_from_environment() {
    const char* value = std::getenv("BRINDLOW_TRAY");
    std::string_view v = value ? value : "";
    if (v.empty() || v == "auto") return TrayMode::automatic;
    if (v == "sni") return TrayMode::sni;
    if (v == "xembed") return TrayMode::xembed;
    if (v == "console") return TrayMode::console;
    std::fprintf(stderr, "brindlow: BRINDLOW_TRAY: no tray \"%.*s\" (auto, sni, xembed, console); auto is used\n",
                 int(v.size()), v.data());
    return TrayMode::automatic;
}

#ifdef BRINDLOW_HAVE_SNI
// How long the start waits for the watcher's first answers before it chooses without them.
constexpr int WatcherAnswerWait = 500;
#endif

}  // namespace

HostMachine::HostMachine() : HostMachine(host::disk_setup_from_environment()) {}

// The topics are chosen before the disk is made, so that its set-up is traced too.
HostMachine::HostMachine(host::HostDiskSetup setup)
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
        auto console = std::make_unique<host::ConsoleTray>("brindlow: " + said + "; the tray icon is shown on standard output");
        clock_.add_source(console.get());
        display_ = std::make_unique<host::ConsoleDisplay>(*console);
        tray_ = console.get();
        own_tray_ = std::move(console);
    }
    clock_.add_source(&signals_);
    choose_tray();
    clock_.set_before_sleep(host::release_idle_memory);
    machine_.disk = &disk_;
    machine_.clock = &clock_;
    machine_.display = display_.get();
    machine_.tray = tray_;
    machine::install(&machine_);
    win16::reset_system();
}

HostMachine::~HostMachine() {
    if (machine::installed() && &machine::current() == &machine_) machine::install(nullptr);
    if (waiting_) clock_.remove_source(waiting_.get());
#ifdef BRINDLOW_HAVE_SNI
    if (sni_) clock_.remove_source(sni_.get());
#endif
}

// tray_ starts as the display's own notification area: the desktop's XEmbed tray, or the console
// without a desktop.
void HostMachine::choose_tray() {
    TrayMode mode = tray_mode_from_environment();
    if (mode == TrayMode::console) {
        if (desktop_) {
            own_tray_ = std::make_unique<host::ConsoleTray>();
            tray_ = own_tray_.get();
        }
        return;
    }
    if (mode == TrayMode::xembed) {
        if (!desktop_) std::fprintf(stderr, "brindlow: BRINDLOW_TRAY=xembed: no X display; the console shows the icon\n");
        return;
    }
#ifdef BRINDLOW_HAVE_SNI
    std::string why;
    sni_ = sni::SniTray::connect(&why);
    if (!sni_) {
        // No session bus at all is an ordinary X session of old: the X11 tray, without a word.
        if (mode == TrayMode::sni)
            std::fprintf(stderr, "brindlow: BRINDLOW_TRAY=sni: %s; the %s shows the icon\n",
                         why.empty() ? "no session bus" : why.c_str(), desktop_ ? "X11 system tray" : "console");
        else if (!why.empty())
            BRINDLOW_TRACE(sni, "%s", why.c_str());
        return;
    }
    clock_.add_source(sni_.get());
    if (mode == TrayMode::sni) {
        tray_ = sni_.get();
        sni_->settle(WatcherAnswerWait);
        if (!sni_->host_ready())
            std::fputs("brindlow: waiting for a StatusNotifierItem host on the session bus\n", stderr);
        return;
    }
    // Without a desktop the console shows the icon: the program's windows and menu could not be
    // shown for an item's clicks.
    if (!desktop_) {
        clock_.remove_source(sni_.get());
        sni_.reset();
        return;
    }
    sni_->settle(WatcherAnswerWait);
    if (sni_->host_ready()) {
        tray_ = sni_.get();
        BRINDLOW_TRACE(tray, "a StatusNotifierItem host is on the session bus");
        return;
    }
#ifdef BRINDLOW_HAVE_X11
    if (desktop_->tray_host() != 0) {
        clock_.remove_source(sni_.get());
        sni_.reset();
        return;
    }
    std::fputs("brindlow: waiting for a notification area (a StatusNotifierItem host on the session bus or an "
               "X11 system tray)\n",
               stderr);
    std::fflush(stderr);
    sni::SniTray* item = sni_.get();
    x11::X11Display* desktop = desktop_;
    waiting_ = std::make_unique<AutoTray>(
        AutoTray::Candidate{item, [item] { return item->host_ready(); }, "StatusNotifierItem host"},
        AutoTray::Candidate{&desktop->tray(), [desktop] { return desktop->tray_host() != 0; }, "X11 system tray"});
    // After both candidates' sources, so that it looks once their events of the turn are handled.
    clock_.add_source(waiting_.get());
    tray_ = waiting_.get();
#endif
#else
    if (mode == TrayMode::sni) std::fprintf(stderr, "brindlow: BRINDLOW_TRAY=sni: this build has no StatusNotifierItem tray\n");
#endif
}

}  // namespace launcher
