// The 32-bit side: its modules with their exported functions, reference counts and last error.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "system/win16/WinTypes.h"

namespace win16 {

// A 32-bit function: flat 32-bit arguments in parameter order, one 32-bit result. It reaches
// memory only through flat_read / flat_write.
struct Export32 {
    std::string name;
    unsigned arg_count = 0;
    std::function<DWORD(std::span<const DWORD>)> code;
};

template <class... Args>
Export32 export32(std::string name, std::function<DWORD(Args...)> fn) {
    static_assert((std::is_same_v<Args, DWORD> && ...), "32-bit functions take DWORD arguments");
    auto code = [fn = std::move(fn)](std::span<const DWORD> a) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) { return fn(a[I]...); }(
            std::index_sequence_for<Args...>{});
    };
    return Export32{std::move(name), unsigned(sizeof...(Args)), std::move(code)};
}

// The number of arguments comes from the callable's own parameter list.
template <class F>
Export32 export32(std::string name, F fn) {
    return export32(std::move(name), std::function{std::move(fn)});
}

// What a module does besides exporting: observed look-ups and its detach when the last
// reference goes (tests watch the order in which libraries are released).
struct Module32Hooks {
    std::function<void(std::string_view name)> on_lookup;
    std::function<void()> on_detach;
};

// Makes a module loadable under name (case-insensitive, ".dll" optional). Registering a name
// again, a built-in one included, replaces its exports and hooks; a loaded module stays loaded.
void register_module32(std::string name, std::vector<Export32> exports, Module32Hooks hooks = {});

// References held on the module (the system's own included for kernel32 and user32), 0 when it
// is not loaded or not known.
int module32_usage(std::string_view name);

// The 32-bit side's last error, as kernel32's GetLastError reports it.
DWORD last_error32();
void set_last_error32(DWORD code);

// --- for the generic thunks ---------------------------------------------------------------------

DWORD load_module32(std::string_view name);                    // its handle, 0 when unknown
DWORD find_export32(DWORD module, std::string_view name);      // 0 when not loaded or missing
bool free_module32(DWORD module);                              // false when not a loaded module
const Export32* export_at(DWORD address);                      // null unless a loaded function

constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;

}  // namespace win16
