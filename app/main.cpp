// brindlow on the host: the desktop (or the console when there is none), the host's files and clock, and the program.
#include <cstdio>

#include "app/Program.h"
#include "system/machine/host/HostMachine.h"

int main() {
    host::HostMachine machine;
    // The program itself says nothing of a set-up that locates nothing; the host's user is told.
    if (!machine.problem().empty()) std::fprintf(stderr, "brindlow: %s\n", machine.problem().c_str());
    return RunBrindlow();
}
