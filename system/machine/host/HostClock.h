// The host clock: steady milliseconds since start, and a wait in poll() on the display's connection and the next deadline.
#pragma once

#include <chrono>
#include <optional>

#include "system/machine/Clock.h"

namespace host {

// What besides the timers can end a wait: the display's connection, and deadlines of its own
// (a tooltip's rest). The clock asks before each wait and hands over when poll() returns.
class WaitSource {
public:
    struct Wait {
        int fd = -1;                             // -1: nothing to watch
        bool ready = false;                      // events are already read and waiting: do not sleep
        std::optional<machine::Millis> deadline;  // the source's own next moment
    };
    virtual ~WaitSource() = default;
    virtual Wait prepare_wait() = 0;
    // After the wait, for whatever reason it ended: take what has arrived, do what is due. readable
    // is false only when poll() said the fd has nothing, so that a timer's wake-up reads nothing.
    virtual void dispatch(bool readable) = 0;
};

class HostClock : public machine::Clock {
public:
    HostClock();

    machine::Millis now() override;
    void wait_until(std::optional<machine::Millis> deadline) override;

    void set_source(WaitSource* source) { source_ = source; }
    // Called before a wait that may sleep, to give back what is cheap to take again.
    void set_before_sleep(void (*hook)()) { before_sleep_ = hook; }

private:
    std::chrono::steady_clock::time_point start_;
    WaitSource* source_ = nullptr;
    void (*before_sleep_)() = nullptr;
};

}  // namespace host
