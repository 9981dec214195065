// The bridge's declarations table, the window-handle conversion and the exit procedure.
#include "tray/Call32.h"

#include <cstring>

#include "system/runtime/ExitProc.h"
#include "system/win16/KernelGlobalMemory.h"
#include "system/win16/LittleEndian.h"
#include "system/win16/Reset.h"
#include "system/win16/KernelSelectors.h"
#include "system/win16/KernelThunks.h"
#include "system/win16/User.h"
#include "system/win16/UserWsprintf.h"

bool Call32Failed = false;

namespace {

using CallProc32WFn = decltype(CallProc32W);
using FreeLibrary32WFn = decltype(FreeLibrary32W);
using GetProcAddress32WFn = decltype(GetProcAddress32W);
using LoadLibraryEx32WFn = decltype(LoadLibraryEx32W);

constexpr Integer GrowBy = 10;
constexpr LongInt MaxLetters = 32;
constexpr std::size_t NameBufferSize = 128;
constexpr int MaxDecoratedName = 122;  // "_" + name + "@" + up to 3 digits + NUL fit in 128
constexpr int MaxSuffixedName = 126;

// The module's state in one record, which is also what tests are shown; Call32Failed stands apart
// because clients read it.
tray::Call32State bridge;

const win16::ResetHook reset_call32{[] {
    Call32Failed = false;
    bridge = {};
}};

// The thunks are reached only through the addresses KERNEL gave, as the program would.
DWORD call_proc(std::span<const DWORD> args, DWORD proc, DWORD mask, DWORD count) {
    auto* fn = win16::proc_as<CallProc32WFn>(bridge.CallProc32W);
    return fn ? fn(args, proc, mask, count) : 0;
}
BOOL free_library(DWORD module) {
    auto* fn = win16::proc_as<FreeLibrary32WFn>(bridge.FreeLibrary32W);
    return fn ? fn(module) : FALSE;
}
DWORD get_proc_address(DWORD module, LPCSTR name) {
    auto* fn = win16::proc_as<GetProcAddress32WFn>(bridge.GetProcAddress32W);
    return fn ? fn(module, name) : 0;
}
DWORD load_library(LPCSTR name) {
    auto* fn = win16::proc_as<LoadLibraryEx32WFn>(bridge.LoadLibraryEx32W);
    return fn ? fn(name, 0, 0) : 0;
}

// An entry is index * 20 bytes into the block, in 16-bit offset arithmetic.
Byte* entry_bytes(Integer index) {
    if (!bridge.EntryTable || index < 0 || index >= bridge.EntryCapacity) return nullptr;
    Word offset = Word(Word(index) * tray::Call32EntrySize);
    return static_cast<Byte*>(win16::host_ptr(bridge.EntryTable + offset, tray::Call32EntrySize));
}

tray::Call32Entry read_entry(Integer index) {
    const Byte* p = entry_bytes(index);
    if (!p) return {};
    return {win16::get_le32(p), win16::get_le32(p + 4), win16::get_le32(p + 8), win16::get_le32(p + 12), win16::get_le32(p + 16)};
}

void write_entry(Integer index, const tray::Call32Entry& e) {
    Byte* p = entry_bytes(index);
    win16::put_le32(p, e.Library32);
    win16::put_le32(p + 4, e.Proc32);
    win16::put_le32(p + 8, e.PointerMask);
    win16::put_le32(p + 12, e.WindowMask);
    win16::put_le32(p + 16, e.ArgCount);
}

bool find_entry_points() {
    HINSTANCE kernel = LoadLibrary("KERNEL");
    if (static_cast<Word>(kernel) < 32) return false;
    bridge.CallProc32W = GetProcAddress(kernel, "CALLPROC32W");
    bridge.FreeLibrary32W = GetProcAddress(kernel, "FREELIBRARY32W");
    bridge.LoadLibraryEx32W = GetProcAddress(kernel, "LOADLIBRARYEX32W");
    bridge.GetProcAddress32W = GetProcAddress(kernel, "GETPROCADDRESS32W");
    FreeLibrary(kernel);
    if (bridge.FreeLibrary32W && bridge.GetProcAddress32W && bridge.LoadLibraryEx32W) {
        DWORD kernel32 = load_library("kernel32");
        bridge.GetLastErrorAddress = get_proc_address(kernel32, "GetLastError");
        free_library(kernel32);
    }
    if (!bridge.GetProcAddress32W || !bridge.LoadLibraryEx32W || !bridge.FreeLibrary32W || !bridge.CallProc32W ||
        !bridge.GetLastErrorAddress)
        return false;
    bridge.ThunksReady = 1;
    return true;
}

// A failed reallocation keeps the old block: it is locked again, so the entries already
// declared stay reachable and are still released at exit. The new size is worked out in 32
// bits, so a table near 64 KiB fails to grow instead of wrapping round to a small block.
bool grow_table() {
    SEGPTR locked = 0;
    if (bridge.EntryBlock == HGLOBAL{}) {
        bridge.EntryBlock = GlobalAlloc(GMEM_MOVEABLE, GrowBy * tray::Call32EntrySize);
        if (bridge.EntryBlock != HGLOBAL{}) locked = GlobalLock(bridge.EntryBlock);
    } else {
        GlobalUnlock(bridge.EntryBlock);
        DWORD bytes = DWORD(bridge.EntryCapacity + GrowBy) * tray::Call32EntrySize;
        HGLOBAL grown = GlobalReAlloc(bridge.EntryBlock, bytes, GMEM_MOVEABLE);
        if (grown != HGLOBAL{}) {
            bridge.EntryBlock = grown;
            locked = GlobalLock(bridge.EntryBlock);
        } else {
            bridge.EntryTable = GlobalLock(bridge.EntryBlock);
            return false;
        }
    }
    bridge.EntryTable = locked;
    if (!bridge.EntryTable) return false;
    bridge.EntryCapacity = Integer(bridge.EntryCapacity + GrowBy);
    return true;
}

DWORD resolve(DWORD library, LPCSTR name, LongInt letters) {
    DWORD address = get_proc_address(library, name);
    char buffer[NameBufferSize];
    int length = lstrlen(name);
    if (!address && length < MaxDecoratedName) {
        win16::FarAlias far_name(static_cast<const void*>(name), DWORD(length + 1));
        const WORD args[] = {OFFSETOF(far_name.ptr()), SELECTOROF(far_name.ptr()), WORD(4 * letters)};
        wvsprintf(buffer, "_%s@%d", args);
        address = get_proc_address(library, buffer);
    }
    if (!address && length < MaxSuffixedName) {
        std::memcpy(buffer, name, std::size_t(length));
        buffer[length] = 'A';
        buffer[length + 1] = '\0';
        address = get_proc_address(library, buffer);
    }
    return address;
}

// A 16-bit window handle becomes the 32-bit handle of the same window: user32's GetCapture,
// asked while the window holds the capture, names it in 32 bits. Taking the capture for a moment
// looks roundabout, but the 16-bit side has no other way to learn a window's 32-bit handle; the
// holder of the capture before, if any, gets it back.
void ConvertWindowArg(DWORD& arg) {
    if (HIWORD(arg) != 0) return;
    HWND window{LOWORD(arg)};
    if (LOWORD(arg) != 0 && !IsWindow(window)) return;
    if (bridge.GetCaptureAddress == 0) {
        if (DWORD user32 = load_library("user32")) {
            bridge.GetCaptureAddress = get_proc_address(user32, "GetCapture");
            free_library(user32);
        }
        if (bridge.GetCaptureAddress == 0) return;
    }
    if (arg == 0) return;
    HWND previous = SetCapture(window);
    DWORD window32 = call_proc({}, bridge.GetCaptureAddress, 0, 0);
    if (previous != HWND{}) {
        SetCapture(previous);
    } else {
        ReleaseCapture();
    }
    if (window32 != 0) arg = window32;
}

LongInt refuse_call() {
    if (MessageBox(HWND{}, "Error calling 32 bit function, continue?", "Call32", MB_YESNO | MB_ICONQUESTION) ==
        IDNO)
        Halt(1);
    return 0;
}

}  // namespace

LongInt Call32Declare(LPCSTR ProcName, LPCSTR DllName, LPCSTR Template) {
    bool was_failed = Call32Failed;
    Call32Failed = true;
    LongInt letters = lstrlen(Template);
    LongInt failure = -(letters + 1);

    if (bridge.ThunksReady == 0 && !find_entry_points()) return failure;
    if (bridge.EntryCount == bridge.EntryCapacity && !grow_table()) return failure;
    if (letters > MaxLetters) return failure;

    tray::Call32Entry entry;
    for (LongInt k = 0; k < letters; ++k) {
        entry.PointerMask <<= 1;
        entry.WindowMask <<= 1;
        switch (Template[k]) {
            case 'i': break;
            case 'p': entry.PointerMask |= 1; break;
            case 'w': entry.WindowMask |= 1; break;
            default: return failure;
        }
    }
    entry.ArgCount = DWORD(letters);

    if (!ProcName) return failure;
    entry.Library32 = load_library(DllName);
    if (entry.Library32 == 0) return failure;
    entry.Proc32 = resolve(entry.Library32, ProcName, letters);
    if (entry.Proc32 == 0) {
        free_library(entry.Library32);
        return failure;
    }

    write_entry(bridge.EntryCount, entry);
    LongInt identifier = bridge.EntryCount;
    bridge.EntryCount = Integer(bridge.EntryCount + 1);
    Call32Failed = was_failed;
    return identifier;
}

void Call32Init() {
    bridge.CallProc32W = bridge.FreeLibrary32W = bridge.GetProcAddress32W = bridge.LoadLibraryEx32W = nullptr;
    bridge.GetLastErrorAddress = bridge.GetCaptureAddress = 0;
    bridge.SavedExitProc = ExitProc;
    ExitProc = Call32Exit;
}

void Call32Exit() {
    ExitProc = bridge.SavedExitProc;
    for (Integer i = Integer(bridge.EntryCount - 1); i >= 0; --i) free_library(read_entry(i).Library32);
    if (bridge.EntryTable) {
        GlobalUnlock(bridge.EntryBlock);
        GlobalFree(bridge.EntryBlock);
    }
    bridge.EntryTable = 0;
    bridge.EntryBlock = HGLOBAL{};
    bridge.EntryCount = 0;
    bridge.EntryCapacity = 0;
}

namespace tray {

// A failed declaration's identifier, one that no declaration returned (or one from before
// Call32Exit emptied the table), and a frame of the wrong length all get the prompt: there is
// no function to call with that frame.
LongInt call32_invoke(std::span<DWORD> args, LongInt identifier) {
    if (identifier < 0 || identifier >= bridge.EntryCount) return refuse_call();
    Call32Entry entry = read_entry(Integer(identifier));
    if (entry.ArgCount != args.size()) return refuse_call();
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((entry.WindowMask >> (args.size() - 1 - i)) & 1) ConvertWindowArg(args[i]);
    }
    return LongInt(call_proc(args, entry.Proc32, entry.PointerMask, entry.ArgCount));
}

Call32State call32_state() {
    Call32State state = bridge;
    state.Failed = Call32Failed;
    return state;
}

Call32Entry call32_entry(Integer index) {
    return index >= 0 && index < bridge.EntryCount ? read_entry(index) : Call32Entry{};
}

}  // namespace tray
