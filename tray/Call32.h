// The 32-bit call bridge: 16-bit code declares a 32-bit function once and calls it through the generic thunks.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <type_traits>

#include "system/win16/KernelModule.h"
#include "system/win16/WinTypes.h"

// True from the first failed declaration to the end of the run.
extern bool Call32Failed;

// Declares ProcName of the 32-bit library DllName with an argument template of at most 32 of
// the letters 'i' (integer), 'p' (far pointer, made flat for the call) and 'w' (16-bit window
// handle, made the window's 32-bit handle). Returns the identifier, 0 for the first declaration
// and counting up, or -(L + 1) for a template of L letters when the declaration fails.
LongInt Call32Declare(LPCSTR ProcName, LPCSTR DllName, LPCSTR Template);

// Clears the entry points and installs Call32Exit at the head of the exit chain.
void Call32Init();

// Releases every declared function's library and the table; the chain goes on after it.
void Call32Exit();

namespace tray {

// The argument frame in place: converted where the template says and handed on to CallProc32W.
LongInt call32_invoke(std::span<DWORD> args, LongInt identifier);

// One table entry, decoded from its 20 bytes in the block.
struct Call32Entry {
    DWORD Library32 = 0;
    DWORD Proc32 = 0;
    DWORD PointerMask = 0;
    DWORD WindowMask = 0;
    DWORD ArgCount = 0;
    friend bool operator==(const Call32Entry&, const Call32Entry&) = default;
};
constexpr std::size_t Call32EntrySize = 20;

// The bridge's state as it stands, for tests.
struct Call32State {
    bool Failed = false;
    Integer EntryCount = 0;
    Integer EntryCapacity = 0;
    SEGPTR EntryTable = 0;
    HGLOBAL EntryBlock{};
    Word ThunksReady = 0;
    FARPROC CallProc32W = nullptr;
    FARPROC FreeLibrary32W = nullptr;
    FARPROC GetProcAddress32W = nullptr;
    FARPROC LoadLibraryEx32W = nullptr;
    DWORD GetLastErrorAddress = 0;
    DWORD GetCaptureAddress = 0;
    void (*SavedExitProc)() = nullptr;
};
Call32State call32_state();
Call32Entry call32_entry(Integer index);  // all zero for an index outside the table

}  // namespace tray

// Calls a declared function: its 32-bit arguments in parameter order, then the identifier.
//
// Why this form: the platform's routine takes a variable frame and trusts the caller to push as
// many values as the template has letters. Here every argument must be a 32-bit value (checked
// by the compiler), the pack is laid out once as the frame that is converted and handed on in
// place, and the entry's letter count is compared with the number of arguments at run time: a
// mismatch, like an identifier that no declaration returned, gets the bridge's error prompt
// instead of a call with the wrong frame. A fixed signature binds to a plain function pointer,
// e.g. &Call32Invoke<LongInt, SEGPTR, LongInt> for (message, record, identifier).
template <class... Args>
LongInt Call32Invoke(Args... args) {
    static_assert(sizeof...(Args) >= 1, "the identifier comes last");
    static_assert(((sizeof(Args) == 4 && (std::is_integral_v<Args> || std::is_enum_v<Args>)) && ...),
                  "each argument and the identifier is one 32-bit value");
    std::array<DWORD, sizeof...(Args)> frame{static_cast<DWORD>(args)...};
    return tray::call32_invoke(std::span<DWORD>(frame.data(), frame.size() - 1), LongInt(frame.back()));
}
