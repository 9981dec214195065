// The generic thunks over the 32-bit module table; CallProc32W builds the 32-bit frame.
#include "system/win16/KernelThunks.h"

#include <array>

#include "system/win16/KernelSelectors.h"
#include "system/win16/Win32Modules.h"

namespace {
// A 32-bit mask has a bit for each of at most 32 arguments.
constexpr DWORD MaxArgs = 32;
}  // namespace

DWORD LoadLibraryEx32W(LPCSTR name, DWORD reserved, DWORD flags) {
    (void)flags;
    if (!name || reserved != 0) {
        win16::set_last_error32(win16::ERROR_INVALID_PARAMETER);
        return 0;
    }
    return win16::load_module32(name);
}

DWORD GetProcAddress32W(DWORD module, LPCSTR name) {
    if (!name) return 0;
    return win16::find_export32(module, name);
}

BOOL FreeLibrary32W(DWORD module) { return win16::free_module32(module) ? TRUE : FALSE; }

DWORD CallProc32W(std::span<const DWORD> args, DWORD proc, DWORD mask, DWORD count) {
    const win16::Export32* fn = win16::export_at(proc);
    if (!fn) {
        win16::set_last_error32(win16::ERROR_PROC_NOT_FOUND);
        return 0;
    }
    if (count != args.size() || count > MaxArgs || fn->arg_count != count) {
        win16::set_last_error32(win16::ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::array<DWORD, MaxArgs> frame{};
    for (DWORD i = 0; i < count; ++i) {
        bool pointer = (mask >> (count - 1 - i)) & 1;
        frame[i] = pointer ? win16::flat_of(args[i]) : args[i];
    }
    // The function may register modules, which would move the table under fn.
    auto code = fn->code;
    return code(std::span<const DWORD>(frame.data(), count));
}
