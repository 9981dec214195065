// Choosing the notification area once a host shows up, and again when the host did not show the icon.
#include "launcher/AutoTray.h"

#include <algorithm>
#include <cstdio>

#include "system/machine/Trace.h"
#include "system/win16/Shell.h"

namespace launcher {

AutoTray::AutoTray(Candidate first, Candidate second, machine::Tray* chosen, std::string said)
    : first_(std::move(first)), second_(std::move(second)), chosen_(chosen), said_(std::move(said)) {}

void AutoTray::icon_added(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) {
    if (!chosen_) return;
    if (std::find(given_.begin(), given_.end(), icon) == given_.end()) given_.push_back(icon);
    chosen_->icon_added(icon, info);
}

void AutoTray::icon_changed(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) {
    if (chosen_) chosen_->icon_changed(icon, info);
}

void AutoTray::icon_removed(const machine::TrayIconId& icon) {
    std::erase(given_, icon);
    if (chosen_) chosen_->icon_removed(icon);
}

void AutoTray::notify_called(const machine::TrayCall& call) {
    if (chosen_) chosen_->notify_called(call);
}

// The icons leave the one that has them; the shell gives them, with what they hold now, to the
// new one at the loop's next turn.
void AutoTray::give_to(const Candidate& to) {
    for (const machine::TrayIconId& icon : given_) chosen_->icon_removed(icon);
    given_.clear();
    chosen_ = to.tray;
    win16::tray_host_replaced();
}

void AutoTray::dispatch(bool) {
    auto usable = [](const Candidate& c) { return c.tray && c.ready && c.ready() && !(c.refused && c.refused()); };
    if (!chosen_) {
        const Candidate* winner = usable(first_) ? &first_ : usable(second_) ? &second_ : nullptr;
        if (!winner) return;
        chosen_ = winner->tray;
        BRINDLOW_TRACE(tray, "a host appeared: the icon goes to the %s", winner->name);
        // The shell shows its icons there with what they hold now; until then they went nowhere.
        win16::tray_host_replaced();
        return;
    }
    const Candidate& now = chosen_ == first_.tray ? first_ : second_;
    const Candidate& other = chosen_ == first_.tray ? second_ : first_;
    if (!now.refused || !now.refused()) return;
    if (usable(other)) {
        std::fprintf(stderr, "brindlow: %sthe %s did not show the icon; the %s shows it\n", said_.c_str(), now.name,
                     other.name);
        std::fflush(stderr);
        give_to(other);
        return;
    }
    if (refusal_seen_) return;
    refusal_seen_ = true;
    if (other.tray)
        std::fprintf(stderr, "brindlow: %sthe %s did not show the icon; waiting for an %s\n", said_.c_str(), now.name,
                     other.name);
    else
        std::fprintf(stderr, "brindlow: %sthe %s did not take the icon (its watcher does not list the item)\n",
                     said_.c_str(), now.name);
    std::fflush(stderr);
}

}  // namespace launcher
