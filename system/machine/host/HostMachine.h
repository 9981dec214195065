// The machine brindlow runs on: the host's own drivers, set up from the environment.
#pragma once

#include <string>

#include "system/machine/Machine.h"
#include "system/machine/host/HostDisk.h"

namespace host {

// Building one installs it as the machine and brings the core to its state at program load;
// destroying it takes it away again. One at a time.
class HostMachine {
public:
    HostMachine();
    explicit HostMachine(HostDiskSetup setup);
    ~HostMachine();
    HostMachine(const HostMachine&) = delete;
    HostMachine& operator=(const HostMachine&) = delete;

    HostDisk& disk() { return disk_; }
    // What the set-up lacks, for the program's message ("" when nothing).
    const std::string& problem() const { return disk_.problem(); }

private:
    HostDisk disk_;
    machine::Machine machine_;
};

}  // namespace host
