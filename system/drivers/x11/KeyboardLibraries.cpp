// Loading the keyboard's libraries by their sonames, every call bound or none.
#include "system/drivers/x11/KeyboardLibraries.h"

#include "system/machine/SharedLibrary.h"

#include <optional>

namespace x11 {
namespace {

bool loaded_once = false;

std::optional<KeyboardCalls> load() {
    loaded_once = true;
    // The sonames are the libraries' ABI versions: xkbcommon's since 0.5, XCB's XKB since 1.0.
    // What was loaded stays: it is a few pages, and a second try would only fail again.
    static machine::SharedLibrary xkbcommon({"libxkbcommon.so.0", "libxkbcommon0", "keys are not read"});
    static machine::SharedLibrary xkbcommon_x11({"libxkbcommon-x11.so.0", "libxkbcommon-x11-0", "keys are not read"});
    static machine::SharedLibrary xcb_xkb({"libxcb-xkb.so.1", "libxcb-xkb1", "keys are not read"});
    KeyboardCalls calls;
#define BRINDLOW_BIND(name) l.bind(#name, calls.name);
    bool all = xkbcommon.open([&](machine::SharedLibrary& l) { BRINDLOW_XKBCOMMON_CALLS(BRINDLOW_BIND) }) &&
               xkbcommon_x11.open([&](machine::SharedLibrary& l) { BRINDLOW_XKBCOMMON_X11_CALLS(BRINDLOW_BIND) }) &&
               xcb_xkb.open([&](machine::SharedLibrary& l) { BRINDLOW_XCB_XKB_CALLS(BRINDLOW_BIND) });
#undef BRINDLOW_BIND
    if (!all) return std::nullopt;
    return calls;
}

}  // namespace

const KeyboardCalls* keyboard_calls() {
    static const std::optional<KeyboardCalls> calls = load();
    return calls ? &*calls : nullptr;
}

bool keyboard_libraries_loaded() { return loaded_once; }

}  // namespace x11
