// Loading the keyboard's libraries by their sonames, every call bound or none.
#include "system/drivers/x11/KeyboardLibraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <optional>

namespace x11 {
namespace {

// The sonames are the libraries' ABI versions: xkbcommon's since 0.5, XCB's XKB since 1.0.
constexpr const char* XkbcommonSoname = "libxkbcommon.so.0";
constexpr const char* XkbcommonX11Soname = "libxkbcommon-x11.so.0";
constexpr const char* XcbXkbSoname = "libxcb-xkb.so.1";

bool loaded_once = false;

template <typename Fn>
bool bind(void* handle, const char* name, Fn& slot) {
    void* address = handle ? dlsym(handle, name) : nullptr;
    slot = reinterpret_cast<Fn>(address);
    if (!address) std::fprintf(stderr, "brindlow: %s; keys are not read\n", handle ? name : dlerror());
    return address != nullptr;
}

std::optional<KeyboardCalls> load() {
    loaded_once = true;
    KeyboardCalls calls;
    bool all = true;
    void* handle = dlopen(XkbcommonSoname, RTLD_NOW | RTLD_LOCAL);
#define BRINDLOW_BIND(name) all = all && bind(handle, #name, calls.name);
    BRINDLOW_XKBCOMMON_CALLS(BRINDLOW_BIND)
    handle = all ? dlopen(XkbcommonX11Soname, RTLD_NOW | RTLD_LOCAL) : nullptr;
    BRINDLOW_XKBCOMMON_X11_CALLS(BRINDLOW_BIND)
    handle = all ? dlopen(XcbXkbSoname, RTLD_NOW | RTLD_LOCAL) : nullptr;
    BRINDLOW_XCB_XKB_CALLS(BRINDLOW_BIND)
#undef BRINDLOW_BIND
    // What was loaded stays: it is a few pages, and a second try would only fail again.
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
