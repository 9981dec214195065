// Reading the ending signals from a signalfd and turning them into the quit message.
#include "system/drivers/host/EndSignals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

#include "system/machine/Trace.h"
#include "system/win16/User.h"

namespace host {
namespace {

sigset_t ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

// The mask found when the signals were blocked, while they are: a process forked meanwhile (a
// test's tray host, a helper) starts with it, not with signals it would never see.
const sigset_t* mask_for_children = nullptr;

void restore_mask_in_child() {
    if (mask_for_children) sigprocmask(SIG_SETMASK, mask_for_children, nullptr);
}

}  // namespace

EndSignals::EndSignals() {
    static const bool registered = pthread_atfork(nullptr, nullptr, restore_mask_in_child) == 0;
    (void)registered;
    sigset_t set = ending_signals();
    sigemptyset(&before_);
    // One thread: the process mask is the thread's.
    if (sigprocmask(SIG_BLOCK, &set, &before_) != 0) return;
    fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) {
        sigprocmask(SIG_SETMASK, &before_, nullptr);
        return;
    }
    mask_for_children = &before_;
}

EndSignals::~EndSignals() {
    if (fd_ < 0) return;
    drain();
    close(fd_);
    if (mask_for_children == &before_) mask_for_children = nullptr;
    sigprocmask(SIG_SETMASK, &before_, nullptr);
}

machine::WaitSource::Wait EndSignals::prepare_wait() {
    Wait w;
    w.fd = fd_;
    return w;
}

bool EndSignals::drain() {
    bool any = false;
    signalfd_siginfo info;
    for (;;) {
        ssize_t n = read(fd_, &info, sizeof info);
        if (n != ssize_t(sizeof info)) {
            if (n < 0 && errno == EINTR) continue;
            return any;
        }
        any = true;
        received_ = int(info.ssi_signo);
        BRINDLOW_TRACE(x11, "signal %d from process %u: the program is asked to end", received_, info.ssi_pid);
    }
}

void EndSignals::dispatch(bool readable) {
    if (fd_ < 0 || !readable) return;
    // The same request as E&xit: the loop ends, open dialogs end as if cancelled, the exit
    // procedures run and the icon leaves the notification area.
    if (drain()) PostQuitMessage(0);
}

}  // namespace host
