// Installing the host machine.
#include "launcher/HostMachine.h"

#include <cstdio>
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

#ifdef BRINDLOW_HAVE_SNI
constexpr bool HaveSni = true;
// How long the start waits for the watcher's first answers before it chooses without them.
constexpr int WatcherAnswerWait = 500;
#else
constexpr bool HaveSni = false;
#endif

#ifdef BRINDLOW_HAVE_SNI
// The item, which a host may have taken and dropped again.
AutoTray::Candidate item_candidate(sni::SniTray* item) {
    return {item, [item] { return item->host_ready(); }, [item] { return item->shown() == sni::SniTray::Shown::no; },
            "StatusNotifierItem host"};
}
#endif

#ifdef BRINDLOW_HAVE_X11
[[maybe_unused]] bool has_tray_host(x11::X11Display* desktop) { return desktop && desktop->tray_host() != 0; }
#else
[[maybe_unused]] bool has_tray_host(x11::X11Display*) { return false; }
#endif

// A notification area the tray setting names: whether the build has its driver and whether it needs
// the desktop, what is said when either is missing, and how it takes the place of the display's
// own (the desktop's XEmbed tray, or the console without a desktop). What is only known once it
// is tried, a session bus or a host on it, its own function says.
struct TrayKind {
    TrayChoice choice;
    bool built;
    bool needs_desktop;
    const char* missing;          // after "BRINDLOW_TRAY=name: " when the driver or the desktop is
    void (HostMachine::*take)();  // null: the display's own stays
};

}  // namespace

HostMachine::HostMachine(const HostSetup& setup) : HostMachine(std::make_unique<HostDisks>(setup), setup) {}

HostMachine::HostMachine(std::unique_ptr<HostDisks> disks, const HostSetup& setup)
    : disks_(std::move(disks)), tray_choice_(setup.tray) {
    std::string why;
    bool reached = false;
#ifdef BRINDLOW_HAVE_X11
    if (auto desktop = x11::X11Display::open(setup.display ? setup.display->c_str() : nullptr, &why, &reached)) {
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
    machine_.disk = &disks_->disk();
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

void HostMachine::choose_tray() {
    static constexpr TrayKind kinds[] = {
        {TrayChoice::automatic, true, false, "", &HostMachine::take_auto_tray},
        {TrayChoice::sni, HaveSni, false, "this build has no StatusNotifierItem tray", &HostMachine::take_sni_tray},
        {TrayChoice::xembed, true, true, "no X display; the console shows the icon", &HostMachine::take_xembed_tray},
        {TrayChoice::console, true, false, "", &HostMachine::take_console_tray},
    };
    const TrayKind* kind = &kinds[0];
    for (const TrayKind& k : kinds)
        if (k.choice == tray_choice_) kind = &k;
    if (!kind->built || (kind->needs_desktop && !desktop_)) {
        std::string_view name = name_of(kind->choice);
        std::fprintf(stderr, "brindlow: BRINDLOW_TRAY=%.*s: %s\n", int(name.size()), name.data(), kind->missing);
        return;
    }
    if (kind->take) (this->*kind->take)();
}

// The display's own, which docks the icon when a tray comes.
void HostMachine::take_xembed_tray() {
    if (!has_tray_host(desktop_))
        std::fputs("brindlow: BRINDLOW_TRAY=xembed: waiting for an X11 system tray\n", stderr);
}

// Only with a desktop: without one the console is the display's own.
void HostMachine::take_console_tray() {
    if (!desktop_) return;
    own_tray_ = std::make_unique<host::ConsoleTray>();
    tray_ = own_tray_.get();
}

#ifdef BRINDLOW_HAVE_SNI
void HostMachine::take_sni_tray() {
    std::string why;
    sni_ = sni::SniTray::connect(&why);
    if (!sni_) {
        std::fprintf(stderr, "brindlow: BRINDLOW_TRAY=sni: %s; the %s shows the icon\n",
                     why.empty() ? "no session bus" : why.c_str(), desktop_ ? "X11 system tray" : "console");
        return;
    }
    clock_.add_source(sni_.get());
    sni_->settle(WatcherAnswerWait);
    if (!sni_->host_ready()) std::fputs("brindlow: waiting for a StatusNotifierItem host on the session bus\n", stderr);
    // Only to say so when the host did not take the item: there is no other kind to go to.
    waiting_ = std::make_unique<AutoTray>(item_candidate(sni_.get()), AutoTray::Candidate{}, sni_.get(),
                                          "BRINDLOW_TRAY=sni: ");
    clock_.add_source(waiting_.get());
    tray_ = waiting_.get();
}

void HostMachine::take_auto_tray() {
    std::string why;
    sni_ = sni::SniTray::connect(&why);
    if (!sni_) {
        // No session bus at all is an ordinary X session of old: the X11 tray, without a word
        // unless there is none yet.
        if (!why.empty()) BRINDLOW_TRACE(sni, "%s", why.c_str());
        if (desktop_ && !has_tray_host(desktop_))
            std::fprintf(stderr, "brindlow: waiting for an X11 system tray (%s for a StatusNotifierItem host)\n",
                         why.empty() ? "no session bus" : "the session bus cannot be reached");
        return;
    }
    clock_.add_source(sni_.get());
    // Without a desktop the console shows the icon: the program's windows and menu could not be
    // shown for an item's clicks.
    if (!desktop_) {
        clock_.remove_source(sni_.get());
        sni_.reset();
        return;
    }
    sni_->settle(WatcherAnswerWait);
    machine::Tray* chosen = nullptr;
    if (sni_->host_ready()) {
        // The item goes to the host, which may still drop it: the X11 tray stands by for that.
        BRINDLOW_TRACE(tray, "a StatusNotifierItem host is on the session bus");
        chosen = sni_.get();
    } else if (has_tray_host(desktop_)) {
        clock_.remove_source(sni_.get());
        sni_.reset();
        return;
    } else {
        std::fputs("brindlow: waiting for a notification area (a StatusNotifierItem host on the session bus or an "
                   "X11 system tray)\n",
                   stderr);
        std::fflush(stderr);
    }
    x11::X11Display* desktop = desktop_;
    // tray_ is still the desktop's own.
    AutoTray::Candidate xembed{tray_, [desktop] { return has_tray_host(desktop); }, nullptr, "X11 system tray"};
    waiting_ = std::make_unique<AutoTray>(item_candidate(sni_.get()), xembed, chosen);
    // After both candidates' sources, so that it looks once their events of the turn are handled.
    clock_.add_source(waiting_.get());
    tray_ = waiting_.get();
}
#else
// Without the StatusNotifierItem driver, auto is the display's own tray, and sni is not built.
void HostMachine::take_auto_tray() {
    if (desktop_ && !has_tray_host(desktop_))
        std::fputs("brindlow: waiting for an X11 system tray (this build has no StatusNotifierItem tray)\n", stderr);
}
void HostMachine::take_sni_tray() {}
#endif

}  // namespace launcher
