// Opening libraries by soname and binding their calls, every one or none.
#include "system/machine/SharedLibrary.h"

// Windows has no sonames: its build links what it calls, and nothing there opens a library by name.
#ifndef _WIN32

#include <dlfcn.h>
#include <link.h>

#include <cstdio>

namespace machine {

bool SharedLibrary::begin() {
    missing_ = nullptr;
    // Bound now, so that a call the installed version lacks shows here rather than when it is made.
    handle_ = dlopen(name_.soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_) return true;
    const char* why = dlerror();
    fail(why ? why : "not found");
    return false;
}

void* SharedLibrary::symbol(const char* name) {
    void* address = dlsym(handle_, name);
    if (!address && !missing_) missing_ = name;
    return address;
}

bool SharedLibrary::finish() {
    if (!missing_) return true;
    dlclose(handle_);
    handle_ = nullptr;
    fail(std::string("it has no ") + missing_);
    return false;
}

void SharedLibrary::fail(const std::string& why) {
    failed_ = true;
    failure_ = std::string("cannot load ") + name_.soname + " (" + why + "); install " + name_.package + ": " +
               name_.without;
    std::fprintf(stderr, "brindlow: %s\n", failure_.c_str());
}

void SharedLibrary::close() {
    if (!handle_) return;
    dlclose(handle_);
    handle_ = nullptr;
}

std::string SharedLibrary::file() const {
    link_map* map = nullptr;
    if (!handle_ || dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
    return map->l_name;
}

}  // namespace machine

#endif  // _WIN32
