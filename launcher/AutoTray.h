// The notification area while none is known yet: waits for whichever kind of host comes first, then stands aside for it.
#pragma once

#include <functional>

#include "system/machine/Tray.h"
#include "system/machine/Wait.h"

namespace launcher {

class AutoTray : public machine::Tray, public machine::WaitSource {
public:
    struct Candidate {
        machine::Tray* tray = nullptr;
        std::function<bool()> ready;  // its host is there
        const char* name = "";
    };
    // first wins when both are ready at the same look. Add it to the clock after both candidates'
    // own sources, so that it looks once their events of the turn have been handled.
    AutoTray(Candidate first, Candidate second);

    void icon_added(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) override;
    void icon_changed(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) override;
    void icon_removed(const machine::TrayIconId& icon) override;
    void notify_called(const machine::TrayCall& call) override;
    bool wants_calls() const override { return chosen_ && chosen_->wants_calls(); }

    Wait prepare_wait() override { return {}; }
    void dispatch(bool readable) override;

    machine::Tray* chosen() const { return chosen_; }

private:
    Candidate first_, second_;
    machine::Tray* chosen_ = nullptr;
};

}  // namespace launcher
