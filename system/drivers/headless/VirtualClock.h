// The headless clock: virtual milliseconds that move only when a test or the loop's budget lets them.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>

#include "system/machine/Clock.h"

namespace headless {

// Thrown out of the program's loop when it would wait for ever: no budget of time is left and
// there is no idle step, or the idle step had nothing more to do.
struct LoopStalled : std::runtime_error {
    LoopStalled() : std::runtime_error("the message loop waits with nothing left to happen") {}
};

class VirtualClock : public machine::Clock {
public:
    // Runs when the loop has nothing to do within the budget. It may inject input, post a
    // message, grant more time (allow) or throw; it returns false when it has nothing more to offer.
    using IdleStep = std::function<bool()>;

    machine::Millis now() override { return now_; }

    // Moves to the deadline when it lies within the budget; else uses up the budget, and once
    // that is gone runs the idle step.
    void wait_until(std::optional<machine::Millis> deadline) override;

    void advance(machine::Millis ms) { advance_to(now_ + ms); }
    void advance_to(machine::Millis t);  // never backwards

    // The loop may let time run up to now + ms by itself.
    void allow(machine::Millis ms) { budget_end_ = now_ + ms; }
    void set_budget_end(machine::Millis t) { budget_end_ = t; }
    machine::Millis budget_end() const { return budget_end_; }

    void set_idle(IdleStep step) { idle_ = std::move(step); }

private:
    machine::Millis now_ = 0;
    machine::Millis budget_end_ = 0;
    IdleStep idle_;
};

}  // namespace headless
