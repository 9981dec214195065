// The notification area chosen between two kinds of host: waits for whichever comes first, and moves the icons to the other kind when the one that has them did not show them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "system/machine/Tray.h"
#include "system/machine/Wait.h"

namespace launcher {

class AutoTray : public machine::Tray, public machine::WaitSource {
public:
    struct Candidate {
        machine::Tray* tray = nullptr;  // null: there is no second kind to move to
        std::function<bool()> ready;    // its host is there
        // Its host had the icons and did not show them (a StatusNotifierItem host that dropped
        // the item); unset for a kind that cannot tell.
        std::function<bool()> refused;
        const char* name = "";
    };
    // first wins when both are ready at the same look. chosen names the one that has the icons
    // from the start (its host was there already); null waits for the first. said goes before
    // the lines this writes on standard error (the choice that was asked for). Add it to the clock
    // after both candidates' own sources, so that it looks once their events of the turn have
    // been handled.
    AutoTray(Candidate first, Candidate second, machine::Tray* chosen = nullptr, std::string said = "");

    void icon_added(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) override;
    void icon_changed(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) override;
    void icon_removed(const machine::TrayIconId& icon) override;
    void notify_called(const machine::TrayCall& call) override;
    bool wants_calls() const override { return chosen_ && chosen_->wants_calls(); }

    Wait prepare_wait() override { return {}; }
    void dispatch(bool readable) override;

    machine::Tray* chosen() const { return chosen_; }

private:
    void give_to(const Candidate& to);

    Candidate first_, second_;
    machine::Tray* chosen_ = nullptr;
    std::string said_;
    std::vector<machine::TrayIconId> given_;  // what the chosen one holds
    bool refusal_seen_ = false;
};

}  // namespace launcher
