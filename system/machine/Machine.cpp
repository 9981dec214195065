// The one installed machine.
#include "system/machine/Machine.h"

#include <cstdio>
#include <cstdlib>

namespace machine {
namespace {
// Keeps one process-wide pointer that install() replaces without taking ownership and current()
// dereferences, so install() has to come before the first current().
Machine* installed_machine = nullptr;
}

Machine& current() {
    if (!installed_machine) {
        std::fputs("brindlow: no machine installed\n", stderr);
        std::abort();
    }
    return *installed_machine;
}

void install(Machine* m) { installed_machine = m; }

bool installed() { return installed_machine != nullptr; }

}  // namespace machine
