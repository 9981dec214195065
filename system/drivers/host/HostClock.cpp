// The host clock's time and its wait.
#include "system/drivers/host/HostClock.h"

#include <poll.h>

#include <algorithm>
#include <climits>

namespace host {

HostClock::HostClock() : start_(std::chrono::steady_clock::now()) {}

machine::Millis HostClock::now() {
    auto since = std::chrono::steady_clock::now() - start_;
    return machine::Millis(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void HostClock::add_source(machine::WaitSource* source) {
    if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void HostClock::remove_source(machine::WaitSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void HostClock::wait_until(std::optional<machine::Millis> deadline) {
    // Few sources (the display, perhaps a bus and the signals): a small fixed array keeps the wait
    // free of allocation.
    constexpr std::size_t most = 8;
    pollfd fds[most];
    int slot[most];  // each source's place in fds, -1 for none
    std::size_t count = std::min(sources_.size(), most);
    nfds_t watched = 0;
    bool ready = false;
    for (std::size_t i = 0; i < count; ++i) {
        machine::WaitSource::Wait wait = sources_[i]->prepare_wait();
        if (wait.deadline && (!deadline || *wait.deadline < *deadline)) deadline = wait.deadline;
        ready = ready || wait.ready;
        slot[i] = -1;
        if (wait.fd >= 0) {
            slot[i] = int(watched);
            fds[watched++] = pollfd{wait.fd, POLLIN, 0};
        }
    }
    bool polled = false;
    if (!ready) {
        // now() is truncated, so a timeout of (deadline - now) never ends the wait early.
        int timeout = -1;
        if (deadline) {
            machine::Millis t = now();
            timeout = *deadline <= t ? 0 : int(std::min<machine::Millis>(*deadline - t, INT_MAX));
        }
        if (timeout != 0 && before_sleep_) before_sleep_();
        // An interrupted wait simply returns: the core looks at its queue and calls again.
        if (timeout != 0) polled = poll(watched ? fds : nullptr, watched, timeout) >= 0;
    }
    for (std::size_t i = 0; i < count && i < sources_.size(); ++i) {
        // Without a completed poll nothing is known of the descriptor: let the source look.
        bool readable = !polled || slot[i] < 0 || (fds[slot[i]].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        sources_[i]->dispatch(readable);
    }
}

}  // namespace host
