// The clock driver: the time the core reads and the wait it makes when it has nothing to do.
#pragma once

#include <cstdint>
#include <optional>

namespace machine {

// Milliseconds since the machine started.
using Millis = std::uint64_t;

class Clock {
public:
    virtual ~Clock() = default;

    virtual Millis now() { return 0; }

    // Called by the core's message loop when its queue is empty: return once the deadline (the
    // next timer) has passed or input may have arrived; no deadline means no timer is set. A
    // driver may return early; the core looks at its queue again and calls back if need be.
    virtual void wait_until(std::optional<Millis> deadline) { (void)deadline; }
};

}  // namespace machine
