// Choosing the notification area once a host shows up.
#include "launcher/AutoTray.h"

#include "system/machine/Trace.h"
#include "system/win16/Shell.h"

namespace launcher {

AutoTray::AutoTray(Candidate first, Candidate second) : first_(std::move(first)), second_(std::move(second)) {}

void AutoTray::icon_added(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) {
    if (chosen_) chosen_->icon_added(icon, info);
}

void AutoTray::icon_changed(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) {
    if (chosen_) chosen_->icon_changed(icon, info);
}

void AutoTray::icon_removed(const machine::TrayIconId& icon) {
    if (chosen_) chosen_->icon_removed(icon);
}

void AutoTray::notify_called(const machine::TrayCall& call) {
    if (chosen_) chosen_->notify_called(call);
}

void AutoTray::dispatch(bool) {
    if (chosen_) return;
    const Candidate* winner = first_.ready && first_.ready() ? &first_ : second_.ready && second_.ready() ? &second_ : nullptr;
    if (!winner) return;
    chosen_ = winner->tray;
    BRINDLOW_TRACE(tray, "a host appeared: the icon goes to the %s", winner->name);
    // The shell shows its icons there with what they hold now; until then they went nowhere.
    win16::tray_host_replaced();
}

}  // namespace launcher
