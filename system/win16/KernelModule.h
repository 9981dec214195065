// KERNEL's 16-bit module table: LoadLibrary, GetProcAddress and FreeLibrary with reference counts.
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "system/win16/WinTypes.h"

namespace win16 {

// One exported entry point. The code is kept together with its C++ type, so whoever calls it
// through proc_as gets it back only as the type it was exported with.
struct ProcEntry {
    std::string name;
    void (*code)() = nullptr;
    const std::type_info* type = nullptr;
};

}  // namespace win16

// A far code address as GetProcAddress gives it: opaque until proc_as turns it into a function.
using FARPROC = const win16::ProcEntry*;

// The module of that name (case-insensitive; a folder and an extension are ignored), with one
// more reference. A name that is not a module gives 2 (file not found), as any handle below 32
// means failure.
HINSTANCE LoadLibrary(LPCSTR name);

// The entry point exported under name (case-insensitive, as for 16-bit exports), or null when
// the module is not loaded or exports no such name.
FARPROC GetProcAddress(HINSTANCE module, LPCSTR name);

// One reference less; a loadable module is unloaded when its last reference goes. The system's
// own modules stay resident.
void FreeLibrary(HINSTANCE module);

// The module's reference count, 0 when the handle names no loaded module.
int GetModuleUsage(HINSTANCE module);

namespace win16 {

template <class Fn>
ProcEntry make_proc(std::string name, Fn* code) {
    return ProcEntry{std::move(name), reinterpret_cast<void (*)()>(code), &typeid(Fn)};
}

// The entry as a function of type Fn; null when p is null or was exported with another type.
template <class Fn>
Fn* proc_as(FARPROC p) {
    if (!p || !p->type || *p->type != typeid(Fn)) return nullptr;
    return reinterpret_cast<Fn*>(p->code);
}

// A module that LoadLibrary can load (tests). Registering a name again replaces its exports.
void register_module16(std::string name, std::vector<ProcEntry> exports);

// Which generic-thunk entry points KERNEL exports. All of them by default; none models a
// 16-bit-only Windows. The set holds until the next reset of the system.
struct ThunkSet {
    bool call_proc32w = true;
    bool free_library32w = true;
    bool get_proc_address32w = true;
    bool load_library_ex32w = true;

    static ThunkSet all() { return {}; }
    static ThunkSet none() { return {false, false, false, false}; }
};
void configure_thunks(ThunkSet set);

}  // namespace win16
