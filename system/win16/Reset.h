// Lets every module of the core drop its state, so that each test starts from a freshly booted system.
#pragma once

namespace win16 {

using ResetFn = void (*)();

// A module declares one static ResetHook beside its state; reset_system() calls every hook, in the
// order the modules were linked. A hook puts its module back to its state at program load.
struct ResetHook {
    explicit ResetHook(ResetFn fn);
};

void reset_system();

}  // namespace win16
