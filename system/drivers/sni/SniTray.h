// The notification area over the session bus: the program's icon as a StatusNotifierItem, registered with the desktop's watcher.
#pragma once

#include <memory>
#include <string>

#include "system/machine/Trace.h"
#include "system/machine/Tray.h"
#include "system/machine/Wait.h"

namespace sni {

class DbusMenu;

// One item per program: the first icon the shell adds is the item, served at /StatusNotifierItem
// under org.kde.StatusNotifierItem-PID-1 while it is shown; further icons have no place of their
// own on the bus and are left out.
class SniTray : public machine::Tray, public machine::WaitSource {
public:
    // The session bus of DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus. Null when there is
    // none (why left empty) or it cannot be reached (why says so).
    static std::unique_ptr<SniTray> connect(std::string* why);
    static std::unique_ptr<SniTray> connect(const std::string& address, std::string* why);
    ~SniTray() override;
    SniTray(const SniTray&) = delete;
    SniTray& operator=(const SniTray&) = delete;

    // A watcher is on the bus and says a host shows its items, as last heard.
    bool host_ready() const;
    // Whether the watcher's first answers are in (or the bus is gone).
    bool settled() const;
    // Reads the bus until settled() or timeout_ms have passed; for the choice of a tray at start.
    void settle(int timeout_ms);
    bool connected() const;

    void icon_added(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) override;
    void icon_changed(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) override;
    void icon_removed(const machine::TrayIconId& icon) override;
    void notify_called(const machine::TrayCall& call) override;
    bool wants_calls() const override { return machine::tracing(machine::TraceTopic::sni); }

    Wait prepare_wait() override;
    void dispatch(bool readable) override;

    // Whether the host took the item: the watcher still lists it a few seconds after it took it
    // (no once it was dropped; unknown before the check and while not registered).
    enum class Shown { unknown, yes, no };
    Shown shown() const;

    // For tests and benchmarks: the item's bus name, the signals sent so far, the menu.
    const std::string& bus_name() const;
    unsigned long signals_sent() const;
    const DbusMenu& menu() const;

    struct Impl;

private:
    explicit SniTray(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace sni
