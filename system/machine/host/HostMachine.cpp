// Installing the host machine.
#include "system/machine/host/HostMachine.h"

#include "system/win16/Reset.h"

namespace host {

HostMachine::HostMachine() : HostMachine(disk_setup_from_environment()) {}

HostMachine::HostMachine(HostDiskSetup setup) : disk_(std::move(setup)) {
    machine_.disk = &disk_;
    machine::install(&machine_);
    win16::reset_system();
}

HostMachine::~HostMachine() {
    if (machine::installed() && &machine::current() == &machine_) machine::install(nullptr);
}

}  // namespace host
