// The host clock's time and its wait.
#include "system/machine/host/HostClock.h"

#include <poll.h>

#include <algorithm>
#include <climits>

namespace host {

HostClock::HostClock() : start_(std::chrono::steady_clock::now()) {}

machine::Millis HostClock::now() {
    auto since = std::chrono::steady_clock::now() - start_;
    return machine::Millis(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void HostClock::wait_until(std::optional<machine::Millis> deadline) {
    WaitSource::Wait wait;
    if (source_) wait = source_->prepare_wait();
    if (wait.deadline && (!deadline || *wait.deadline < *deadline)) deadline = wait.deadline;
    bool readable = true;
    if (!wait.ready) {
        // now() is truncated, so a timeout of (deadline - now) never ends the wait early.
        int timeout = -1;
        if (deadline) {
            machine::Millis t = now();
            timeout = *deadline <= t ? 0 : int(std::min<machine::Millis>(*deadline - t, INT_MAX));
        }
        if (timeout != 0 && before_sleep_) before_sleep_();
        pollfd fds{wait.fd, POLLIN, 0};
        // An interrupted wait simply returns: the core looks at its queue and calls again.
        if (timeout != 0 && poll(wait.fd >= 0 ? &fds : nullptr, wait.fd >= 0 ? 1 : 0, timeout) == 0)
            readable = false;
    }
    if (source_) source_->dispatch(readable);
}

}  // namespace host
