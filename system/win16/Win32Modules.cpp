// The 32-bit module table: built-in kernel32, user32 and shell32, and any a test registers.
#include "system/win16/Win32Modules.h"

#include <cctype>

#include "system/win16/Reset.h"
#include "system/win16/Win32Builtins.h"

namespace win16 {
namespace {

// Each module has its own image base for the whole run, and its functions sit at fixed places
// in it, so an address says which module and which export it is. Code lives below the linear
// data space, so no data pointer is ever mistaken for a function.
constexpr DWORD ImageBase = 0x10000000;
constexpr DWORD ImageStride = 0x00100000;
constexpr DWORD FirstExport = 0x1000;
constexpr DWORD ExportStride = 0x10;

struct Module32 {
    std::string key;  // lower case, no ".dll"
    std::vector<Export32> exports;
    Module32Hooks hooks;
    bool resident = false;
    int usage = 0;
};

struct Table {
    std::vector<Module32> modules;
    DWORD last_error = 0;
};

Table& table() {
    static Table t;
    return t;
}

std::string key_of(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (key.size() > 4 && key.ends_with(".dll")) key.resize(key.size() - 4);
    return key;
}

Module32* named(std::string_view key) {
    for (Module32& m : table().modules) {
        if (m.key == key) return &m;
    }
    return nullptr;
}

DWORD handle_of(std::size_t index) { return ImageBase + DWORD(index) * ImageStride; }

Module32* loaded(DWORD handle) {
    if (handle < ImageBase || (handle - ImageBase) % ImageStride != 0) return nullptr;
    std::size_t index = (handle - ImageBase) / ImageStride;
    if (index >= table().modules.size()) return nullptr;
    Module32& m = table().modules[index];
    return m.usage > 0 ? &m : nullptr;
}

void add(std::string name, std::vector<Export32> exports, bool resident) {
    table().modules.push_back(Module32{key_of(name), std::move(exports), {}, resident, resident ? 1 : 0});
}

std::vector<Export32> kernel32_exports() {
    return {
        export32("GetLastError", [] { return last_error32(); }),
        export32("SetLastError", [](DWORD code) {
            set_last_error32(code);
            return DWORD{0};
        }),
    };
}

void boot() {
    table() = Table{};
    // kernel32 and user32 are part of every 32-bit process; shell32 is loaded when asked for.
    add("kernel32", kernel32_exports(), true);
    add("user32", user32_exports(), true);
    add("shell32", shell32_exports(), false);
}

const ResetHook reset_modules32{boot};

Table& booted() {
    if (table().modules.empty()) boot();
    return table();
}

}  // namespace

void register_module32(std::string name, std::vector<Export32> exports, Module32Hooks hooks) {
    booted();
    std::string key = key_of(name);
    if (Module32* m = named(key)) {
        m->exports = std::move(exports);
        m->hooks = std::move(hooks);
        return;
    }
    table().modules.push_back(Module32{key, std::move(exports), std::move(hooks), false, 0});
}

int module32_usage(std::string_view name) {
    booted();
    Module32* m = named(key_of(name));
    return m ? m->usage : 0;
}

DWORD last_error32() { return table().last_error; }
void set_last_error32(DWORD code) { table().last_error = code; }

DWORD load_module32(std::string_view name) {
    booted();
    Module32* m = named(key_of(name));
    if (!m) {
        set_last_error32(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    ++m->usage;
    return handle_of(std::size_t(m - table().modules.data()));
}

DWORD find_export32(DWORD module, std::string_view name) {
    booted();
    Module32* m = loaded(module);
    if (!m) {
        set_last_error32(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (m->hooks.on_lookup) m->hooks.on_lookup(name);
    for (std::size_t i = 0; i < m->exports.size(); ++i) {
        if (m->exports[i].name == name) return module + FirstExport + DWORD(i) * ExportStride;
    }
    set_last_error32(ERROR_PROC_NOT_FOUND);
    return 0;
}

bool free_module32(DWORD module) {
    booted();
    Module32* m = loaded(module);
    if (!m || (m->resident && m->usage == 1)) return m != nullptr;
    if (--m->usage == 0 && m->hooks.on_detach) {
        // The hook may register modules and so move the table; copy it first.
        auto detach = m->hooks.on_detach;
        detach();
    }
    return true;
}

const Export32* export_at(DWORD address) {
    booted();
    DWORD module = address - (address - ImageBase) % ImageStride;
    Module32* m = address >= ImageBase ? loaded(module) : nullptr;
    if (!m) return nullptr;
    DWORD offset = address - module;
    if (offset < FirstExport || (offset - FirstExport) % ExportStride != 0) return nullptr;
    std::size_t index = (offset - FirstExport) / ExportStride;
    return index < m->exports.size() ? &m->exports[index] : nullptr;
}

}  // namespace win16
