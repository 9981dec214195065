// Loading and unloading FreeType and fontconfig by their sonames.
#include "system/machine/fonts/FontLibraries.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>

namespace machine::fonts {
namespace {

// The sonames are the libraries' ABI versions, the same since FreeType 2.0 and fontconfig 2.0.
constexpr const char* FreeTypeSoname = "libfreetype.so.6";
constexpr const char* FontconfigSoname = "libfontconfig.so.1";

// The handle is null exactly while the library is unloaded, and then the calls are null too. There
// is no destructor, so only close_library() unloads.
template <typename Calls>
struct Loaded {
    void* handle = nullptr;
    Calls calls;
};

Loaded<FreeTypeCalls> freetype_library;
Loaded<FontconfigCalls> fontconfig_library;

// The reason is dlerror()'s text when the library will not open, or the symbol's name when an
// entry point is missing.
[[noreturn]] void cannot_load(const char* soname, const char* why) {
    std::fprintf(stderr, "brindlow: cannot load %s (%s); install libfreetype6 and libfontconfig1\n", soname, why);
    std::exit(1);
}

void* open_library(const char* soname) {
    // RTLD_NOW makes unresolved symbols fail here, with a message, and not at some later call.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) cannot_load(soname, dlerror());
    return handle;
}

template <typename Fn>
void bind(void* handle, const char* soname, const char* name, Fn& slot) {
    void* address = dlsym(handle, name);
    if (!address) cannot_load(soname, name);
    slot = reinterpret_cast<Fn>(address);
}

template <typename Calls>
void close_library(Loaded<Calls>& library) {
    if (!library.handle) return;
    dlclose(library.handle);
    // Clearing the handle makes the next loaded() bind again, as the old addresses died with
    // dlclose(). The table itself stays put, so references to it see the new addresses.
    library = {};
}

// Loads the library at the first call after an unload, binding every entry point or none.
template <typename Calls, typename BindAll>
const Calls& loaded(Loaded<Calls>& library, const char* soname, BindAll bind_all) {
    if (!library.handle) {
        void* handle = open_library(soname);
        bind_all(handle, soname, library.calls);
        // Set last: bind() ends the program on a missing symbol, so a non-null handle means a full
        // table.
        library.handle = handle;
    }
    return library.calls;
}

}  // namespace

// Uses the names handle, soname and calls, which the lambdas' parameters below must keep.
#define BRINDLOW_BIND(name) bind(handle, soname, #name, calls.name);

const FreeTypeCalls& freetype() {
    return loaded(freetype_library, FreeTypeSoname, [](void* handle, const char* soname, FreeTypeCalls& calls) {
        BRINDLOW_FREETYPE_CALLS(BRINDLOW_BIND)
    });
}

const FontconfigCalls& fontconfig() {
    return loaded(fontconfig_library, FontconfigSoname, [](void* handle, const char* soname, FontconfigCalls& calls) {
        BRINDLOW_FONTCONFIG_CALLS(BRINDLOW_BIND)
    });
}

#undef BRINDLOW_BIND

std::string freetype_file() {
    freetype();
    link_map* map = nullptr;
    if (dlinfo(freetype_library.handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
    // Copied into the returned string, since the link map belongs to the loader and goes with the
    // library.
    return map->l_name;
}

void unload_freetype() { close_library(freetype_library); }
void unload_fontconfig() { close_library(fontconfig_library); }

}  // namespace machine::fonts
