// The signals that ask the program to end (a session logging out, Ctrl+C, kill): taken from the wait as the quit message, so the program ends the way E&xit ends it.
#pragma once

#include <signal.h>

#include "system/machine/Wait.h"

namespace host {

// While one exists, SIGTERM, SIGINT and SIGHUP are blocked and read from a signalfd that the host
// clock watches; each posts the quit message with code 0. The signal mask it found is put back
// when it goes, after any signal still pending has been read, so that none kills the program in
// the middle of its ending.
class EndSignals : public machine::WaitSource {
public:
    EndSignals();
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    bool ok() const { return fd_ >= 0; }
    // The last signal taken, 0 before any.
    int received() const { return received_; }

    Wait prepare_wait() override;
    void dispatch(bool readable) override;

private:
    // Reads every pending signal; true when there was one.
    bool drain();

    int fd_ = -1;
    int received_ = 0;
    sigset_t before_;
};

}  // namespace host
