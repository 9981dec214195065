// The 16-bit module table, with KERNEL and its generic-thunk exports built in.
#include "system/win16/KernelModule.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <string_view>

#include "system/win16/Reset.h"
#include "system/win16/KernelThunks.h"

namespace {

// Keeps a table of modules that are known by name and, while loaded, by handle. Loading raises a
// usage count and assigns a handle on the first reference; freeing lowers the count and clears the
// handle when it reaches zero, but the record stays so the module can be loaded again. Exports
// point into a shared pool whose first four entries must be KERNEL's thunks, so the public
// functions make sure the table is booted before they touch it.
struct Module {
    std::string name;  // upper case
    std::vector<const win16::ProcEntry*> exports;
    bool resident = false;  // a system module: the system's own reference never goes
    Word handle = 0;        // 0 while not loaded
    int usage = 0;
};

// Well above 32, so no handle can be taken for one of LoadLibrary's error codes.
constexpr Word FirstHandle = 0x0106;
constexpr Word HandleStep = 0x20;
constexpr Word FileNotFound = 2;

// Entries live in a pool that only grows until the next reset, so a FARPROC handed out stays a
// valid address even after its module's exports are replaced or the module is unloaded.
struct Table {
    std::deque<win16::ProcEntry> pool;
    std::vector<Module> modules;
    Word next_handle = FirstHandle;
};

Table& table() {
    static Table t;
    return t;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// "C:\WINDOWS\SYSTEM\KRNL386.EXE" and "krnl386" name the same module.
std::string module_name_of(std::string_view path) {
    std::size_t slash = path.find_last_of("\\/:");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    std::size_t dot = path.find('.');
    if (dot != std::string_view::npos) path = path.substr(0, dot);
    return upper(path);
}

Word take_handle() {
    Word h = table().next_handle;
    table().next_handle = Word(h + HandleStep);
    // The sum wraps at 16 bits: after 0xFFE6 comes 0x0006, which is below the first handle, so
    // numbering restarts at 0x0106 and never yields 0 or an error code.
    if (table().next_handle < FirstHandle) table().next_handle = FirstHandle;
    return h;
}

Module* loaded(HINSTANCE handle) {
    Word h = static_cast<Word>(handle);
    // Modules that are not loaded carry handle 0, so without this test a zero handle would match
    // the first of them.
    if (h == 0) return nullptr;
    for (Module& m : table().modules) {
        if (m.handle == h) return &m;
    }
    return nullptr;
}

// The comparison is exact, so the caller passes a name already folded by module_name_of.
Module* named(std::string_view name) {
    for (Module& m : table().modules) {
        if (m.name == name) return &m;
    }
    return nullptr;
}

std::vector<const win16::ProcEntry*> pooled(std::vector<win16::ProcEntry> entries) {
    std::vector<const win16::ProcEntry*> out;
    // Appending to a deque does not move its existing elements, so the pointers collected here and
    // earlier stay good.
    for (win16::ProcEntry& e : entries) out.push_back(&table().pool.emplace_back(std::move(e)));
    return out;
}

// The four thunk entries, pooled once per boot: the first four entries of the pool.
std::vector<const win16::ProcEntry*> kernel_exports(const win16::ThunkSet& set) {
    const std::deque<win16::ProcEntry>& pool = table().pool;
    std::vector<const win16::ProcEntry*> exports;
    if (set.call_proc32w) exports.push_back(&pool[0]);
    if (set.free_library32w) exports.push_back(&pool[1]);
    if (set.get_proc_address32w) exports.push_back(&pool[2]);
    if (set.load_library_ex32w) exports.push_back(&pool[3]);
    return exports;
}

void boot() {
    table() = Table{};
    // This must run before kernel_exports, which indexes the pool by position; the order here is
    // the order it expects.
    pooled({win16::make_proc("CALLPROC32W", &CallProc32W),
            win16::make_proc("FREELIBRARY32W", &FreeLibrary32W),
            win16::make_proc("GETPROCADDRESS32W", &GetProcAddress32W),
            win16::make_proc("LOADLIBRARYEX32W", &LoadLibraryEx32W)});
    Module kernel{"KERNEL", kernel_exports(win16::ThunkSet::all()), true, take_handle(), 1};
    table().modules.push_back(std::move(kernel));
}

const win16::ResetHook reset_modules{boot};

Table& booted() {
    if (table().modules.empty()) boot();
    return table();
}

}  // namespace

HINSTANCE LoadLibrary(LPCSTR name) {
    if (!name) return HINSTANCE{FileNotFound};
    booted();
    Module* m = named(module_name_of(name));
    if (!m) return HINSTANCE{FileNotFound};
    // A module loaded again after being unloaded gets a new handle, so its old one does not
    // resolve to it.
    if (m->handle == 0) m->handle = take_handle();
    ++m->usage;
    return HINSTANCE{m->handle};
}

FARPROC GetProcAddress(HINSTANCE module, LPCSTR name) {
    booted();
    Module* m = loaded(module);
    if (!m || !name) return nullptr;
    std::string wanted = upper(name);
    for (const win16::ProcEntry* e : m->exports) {
        if (upper(e->name) == wanted) return e;
    }
    return nullptr;
}

void FreeLibrary(HINSTANCE module) {
    booted();
    Module* m = loaded(module);
    // A resident module stops at one reference: KERNEL loaded once has usage 2, the first free
    // brings it to 1 and further frees do nothing.
    if (!m || m->usage <= (m->resident ? 1 : 0)) return;
    if (--m->usage == 0) m->handle = 0;
}

int GetModuleUsage(HINSTANCE module) {
    booted();
    Module* m = loaded(module);
    return m ? m->usage : 0;
}

namespace win16 {

void register_module16(std::string name, std::vector<ProcEntry> exports) {
    // Booting has to come first: a module added to an empty table would make booted() skip the
    // boot, leaving KERNEL and its pool entries absent.
    booted();
    std::string key = module_name_of(name);
    if (Module* m = named(key)) {
        // The handle and usage count are kept, so a loaded module stays loaded with its new
        // exports.
        m->exports = pooled(std::move(exports));
        return;
    }
    table().modules.push_back(Module{key, pooled(std::move(exports)), false, 0, 0});
}

// KERNEL is at the front because boot adds it first and modules are never removed singly.
void configure_thunks(ThunkSet set) { booted().modules.front().exports = kernel_exports(set); }

}  // namespace win16
