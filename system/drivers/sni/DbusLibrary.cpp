// Loading libdbus-1 by its soname.
#include "system/drivers/sni/DbusLibrary.h"

#include "system/machine/SharedLibrary.h"

namespace sni {

const DbusCalls* dbus_calls(const char** why) {
    // The soname is the library's ABI version, the same since libdbus 1.0.
    static machine::SharedLibrary library({"libdbus-1.so.3", "libdbus-1-3", "the StatusNotifierItem tray is off"});
    static DbusCalls calls;
    bool ok = library.open([](machine::SharedLibrary& l) {
#define BRINDLOW_BIND(name) l.bind(#name, calls.name);
        BRINDLOW_DBUS_CALLS(BRINDLOW_BIND)
#undef BRINDLOW_BIND
    });
    if (why) *why = ok ? nullptr : "libdbus-1.so.3 cannot be loaded";
    return ok ? &calls : nullptr;
}

}  // namespace sni
