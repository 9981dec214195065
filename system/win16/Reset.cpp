// The registry of the core modules' reset functions.
#include "system/win16/Reset.h"

#include <vector>

namespace win16 {
namespace {
std::vector<ResetFn>& hooks() {
    static std::vector<ResetFn> list;
    return list;
}
}  // namespace

ResetHook::ResetHook(ResetFn fn) { hooks().push_back(fn); }

void reset_system() {
    for (ResetFn fn : hooks()) fn();
}

}  // namespace win16
