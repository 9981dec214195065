// Loading libdbus-1 by its soname.
#include "system/drivers/sni/DbusLibrary.h"

#include <dlfcn.h>

namespace sni {
namespace {

// The soname is the library's ABI version, the same since libdbus 1.0.
constexpr const char* DbusSoname = "libdbus-1.so.3";

template <typename Fn>
bool bind(void* handle, const char* name, Fn& slot) {
    void* address = dlsym(handle, name);
    slot = reinterpret_cast<Fn>(address);
    return address != nullptr;
}

struct Loaded {
    DbusCalls calls;
    const char* why = nullptr;
    bool ok = false;
};

Loaded load() {
    Loaded out;
    void* handle = dlopen(DbusSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        out.why = "libdbus-1.so.3 cannot be loaded";
        return out;
    }
    bool all = true;
#define BRINDLOW_BIND(name) all = bind(handle, #name, out.calls.name) && all;
    BRINDLOW_DBUS_CALLS(BRINDLOW_BIND)
#undef BRINDLOW_BIND
    if (!all) {
        dlclose(handle);
        out.why = "libdbus-1.so.3 lacks a call this program makes";
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace

const DbusCalls* dbus_calls(const char** why) {
    static const Loaded library = load();
    if (why) *why = library.why;
    return library.ok ? &library.calls : nullptr;
}

}  // namespace sni
