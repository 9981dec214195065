// The host clock: steady milliseconds since start, and a wait in poll() on the drivers' descriptors and the next deadline.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "system/machine/Clock.h"
#include "system/machine/Wait.h"

namespace host {

class HostClock : public machine::Clock {
public:
    HostClock();

    machine::Millis now() override;
    void wait_until(std::optional<machine::Millis> deadline) override;

    // Sources are asked and handed over to in the order they were added; each stays until removed.
    void add_source(machine::WaitSource* source);
    void remove_source(machine::WaitSource* source);
    // Called before a wait that may sleep, to give back what is cheap to take again.
    void set_before_sleep(void (*hook)()) { before_sleep_ = hook; }

private:
    std::chrono::steady_clock::time_point start_;
    std::vector<machine::WaitSource*> sources_;
    void (*before_sleep_)() = nullptr;
};

}  // namespace host
