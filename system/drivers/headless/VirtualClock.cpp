// The headless clock's waiting rule.
#include "system/drivers/headless/VirtualClock.h"

namespace headless {

void VirtualClock::advance_to(machine::Millis t) {
    if (t > now_) now_ = t;
}

void VirtualClock::wait_until(std::optional<machine::Millis> deadline) {
    if (deadline && *deadline <= now_) return;
    if (deadline && *deadline <= budget_end_) {
        now_ = *deadline;
        return;
    }
    if (now_ < budget_end_) {
        now_ = budget_end_;
        return;
    }
    // Copied, so that a step which replaces itself finishes running.
    IdleStep step = idle_;
    if (!step || !step()) throw LoopStalled();
}

}  // namespace headless
