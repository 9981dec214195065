// What a host machine's wait watches besides its timers: a driver's file descriptor and the driver's own deadlines.
#pragma once

#include <optional>

#include "system/machine/Clock.h"

namespace machine {

// A display's connection, a session bus, a signal: each is a source the host clock asks before
// each wait and hands over to when poll() returns.
class WaitSource {
public:
    struct Wait {
        int fd = -1;                             // -1: nothing to watch
        bool ready = false;                      // events are already read and waiting: do not sleep
        std::optional<Millis> deadline;          // the source's own next moment
    };
    virtual ~WaitSource() = default;
    virtual Wait prepare_wait() = 0;
    // After the wait, for whatever reason it ended: take what has arrived, do what is due. readable
    // is false only when poll() said the fd has nothing, so that a timer's wake-up reads nothing.
    virtual void dispatch(bool readable) = 0;
};

}  // namespace machine
