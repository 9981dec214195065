// The generic thunks: 32-bit modules and their reference counts, and CallProc32W's frame.
#include "system/win16/KernelThunks.h"

#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <string>
#include <vector>

#include "system/win16/KernelGlobalMemory.h"
#include "system/win16/KernelSelectors.h"
#include "system/win16/User.h"
#include "system/win16/Win32Modules.h"
#include "tests/win16/thunk_test_machine.h"

namespace {

// Calls 32-bit functions the way 16-bit code does: load a module, get an address by name, then
// pass CallProc32W an argument array, a mask of the pointers in it and a count. The "probe" module
// registered by ThunkTest reads and writes through what it receives, so its results tell whether a
// pointer arrived flat or was left as it was. Tests that use a probe function must call
// register_probe() before proc(). This value is what the probe functions return when a read is
// refused.
constexpr DWORD Unreadable = 0xFFFFFFFF;

class ThunkTest : public ::testing::Test {
protected:
    thunk_test::Machine machine;
    // Filled by Peek alone, before it tries to read, so an empty list proves that the function was
    // never entered.
    std::vector<std::string> calls;

    // A module whose functions read through their pointer arguments the way 32-bit code does.
    void register_probe() {
        // Peek captures this fixture, so the module's functions must not be called once the test
        // object is gone.
        win16::register_module32(
            "probe",
            {win16::export32("Peek",
                             [this](DWORD p) {
                                 calls.push_back("Peek");
                                 DWORD v = 0;
                                 return win16::flat_read(p, &v, 4) ? v : Unreadable;
                             }),
             win16::export32("PeekBoth",
                             [](DWORD first, DWORD middle, DWORD last) {
                                 DWORD a = 0, b = 0;
                                 // Each read covers two bytes. With 0x2211 first and 0x4433 last
                                 // the result is 0x44332211; a middle argument other than 7 sets
                                 // the top bit of both halves and gives 0xC433A211.
                                 bool ok = win16::flat_read(first, &a, 2) && win16::flat_read(last, &b, 2);
                                 // A middle integer taken for a pointer shows as the top bits.
                                 return ok ? (a & 0xFFFF) | (b << 16) | (middle == 7 ? 0 : 0x80008000) : Unreadable;
                             }),
             win16::export32("Poke",
                             [](DWORD p, DWORD value) { return win16::flat_write(p, &value, 4) ? 1u : 0u; }),
             win16::export32("IsNull", [](DWORD p) { return p == 0 ? 1u : 0u; })});
    }
    // Uses EXPECT because the fatal form cannot be used in a function that returns a value. A
    // missing name therefore fails the test but still hands back 0.
    DWORD proc(const char* name) {
        DWORD probe = LoadLibraryEx32W("probe", 0, 0);
        DWORD address = GetProcAddress32W(probe, name);
        EXPECT_NE(address, 0u) << name;
        return address;
    }
};

struct LoadCase {
    const char* name;
    bool loads;
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

class LoadLibraryCase : public ThunkTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadLibraryCase, FindsTheBuiltInModulesUnderAnyCase) {
    EXPECT_EQ(LoadLibraryEx32W(GetParam().name, 0, 0) != 0, GetParam().loads) << GetParam().name;
}

// Case and the .DLL ending make no difference, but "shell" is not accepted as the start of
// shell32.
INSTANTIATE_TEST_SUITE_P(Names, LoadLibraryCase,
                         ::testing::Values(LoadCase{"kernel32", true}, LoadCase{"KERNEL32.DLL", true},
                                           LoadCase{"user32", true}, LoadCase{"Shell32", true},
                                           LoadCase{"shell", false}, LoadCase{"", false}));

TEST_F(ThunkTest, ReservedMustBeZero) {
    EXPECT_EQ(LoadLibraryEx32W("kernel32", 1, 0), 0u);
    // A null name is refused with 0 even though the reserved argument is right.
    EXPECT_EQ(LoadLibraryEx32W(nullptr, 0, 0), 0u);
}

struct ExportCase {
    const char* module;
    const char* name;
    bool found;
    friend void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.module << "!" << c.name; }
};

class Export32Case : public ThunkTest, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(Export32Case, NamesAreExact) {
    DWORD m = LoadLibraryEx32W(GetParam().module, 0, 0);
    EXPECT_EQ(GetProcAddress32W(m, GetParam().name) != 0, GetParam().found) << GetParam().name;
}

// Unlike module names, export names depend on case. Both the plain and the A form of
// Shell_NotifyIcon exist; the decorated form does not.
INSTANTIATE_TEST_SUITE_P(
    Names, Export32Case,
    ::testing::Values(ExportCase{"kernel32", "GetLastError", true}, ExportCase{"kernel32", "getlasterror", false},
                      ExportCase{"user32", "GetCapture", true}, ExportCase{"shell32", "Shell_NotifyIcon", true},
                      ExportCase{"shell32", "Shell_NotifyIconA", true},
                      ExportCase{"shell32", "_Shell_NotifyIcon@8", false}));

TEST_F(ThunkTest, ReferencesAreCountedAndALoadableModuleGoesWithItsLast) {
    EXPECT_EQ(win16::module32_usage("shell32"), 0);
    DWORD a = LoadLibraryEx32W("shell32", 0, 0);
    // The second spelling gives the same handle and raises the same count, so two frees are needed
    // and a third one fails.
    DWORD b = LoadLibraryEx32W("shell32.dll", 0, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(win16::module32_usage("shell32"), 2);
    // Taken while the module is loaded and kept past its last free, to show that the old address
    // no longer calls anything and sets an error.
    DWORD notify = GetProcAddress32W(a, "Shell_NotifyIcon");
    EXPECT_EQ(FreeLibrary32W(a), TRUE);
    EXPECT_EQ(FreeLibrary32W(a), TRUE);
    EXPECT_EQ(FreeLibrary32W(a), FALSE);
    EXPECT_EQ(win16::module32_usage("shell32"), 0);
    EXPECT_EQ(GetProcAddress32W(a, "Shell_NotifyIcon"), 0u);
    const std::array<DWORD, 2> args{0, 0};
    EXPECT_EQ(CallProc32W(args, notify, 0, 2), 0u);
    EXPECT_EQ(win16::last_error32(), win16::ERROR_PROC_NOT_FOUND);
}

TEST_F(ThunkTest, TheSystemsOwnModulesStayLoaded) {
    DWORD k = LoadLibraryEx32W("kernel32", 0, 0);
    // One load makes 2 because the system holds a reference of its own. The two frees below can
    // only take it back to 1, and the module keeps answering.
    EXPECT_EQ(win16::module32_usage("kernel32"), 2);
    FreeLibrary32W(k);
    FreeLibrary32W(k);
    EXPECT_EQ(win16::module32_usage("kernel32"), 1);
    EXPECT_NE(GetProcAddress32W(k, "GetLastError"), 0u);
}

struct MaskCase {
    DWORD mask;
    DWORD expected;  // what PeekBoth returns
    friend void PrintTo(const MaskCase& c, std::ostream* os) { *os << "mask " << c.mask; }
};

class PointerMask : public ThunkTest, public ::testing::WithParamInterface<MaskCase> {};

// Bits count from the end of the list: with three arguments, 0b100 marks the first and 0b001 the
// last.
TEST_P(PointerMask, OnlyMarkedArgumentsBecomeFlat_Bit0IsTheLast) {
    register_probe();
    std::array<Byte, 2> first{0x11, 0x22};
    std::array<Byte, 2> last{0x33, 0x44};
    // The aliases are exactly two bytes long, as much as PeekBoth reads through each of them.
    win16::FarAlias a(first.data(), 2), b(last.data(), 2);
    const std::array<DWORD, 3> args{a.ptr(), 7, b.ptr()};
    EXPECT_EQ(CallProc32W(args, proc("PeekBoth"), GetParam().mask, 3), GetParam().expected)
        << "mask " << GetParam().mask;
}

// Only 0b101 marks both pointers and leaves the 7 alone. With one of them unmarked the read fails,
// and 0b111 translates the 7 too, which shows as the top bits.
INSTANTIATE_TEST_SUITE_P(Masks, PointerMask,
                         ::testing::Values(MaskCase{0b101, 0x44332211}, MaskCase{0b100, Unreadable},
                                           MaskCase{0b001, Unreadable}, MaskCase{0, Unreadable},
                                           MaskCase{0b111, 0xC433A211}));

TEST_F(ThunkTest, ThePointerIsTheCallersMemoryBothWays) {
    register_probe();
    HGLOBAL h = GlobalAlloc(GHND, 16);
    // Eight bytes into a block of 16, so the address has an offset to carry over and a four-byte
    // access still fits.
    SEGPTR p = GlobalLock(h) + 8;
    const std::array<DWORD, 2> poke{p, 0xCAFEF00D};
    // The pointer is the first of two arguments, hence 0b10; the value must stay unmarked or it
    // would be translated as well.
    EXPECT_EQ(CallProc32W(poke, proc("Poke"), 0b10, 2), 1u);
    EXPECT_EQ(*static_cast<DWORD*>(win16::host_ptr(p, 4)), 0xCAFEF00Du);
    const std::array<DWORD, 1> peek{p};
    EXPECT_EQ(CallProc32W(peek, proc("Peek"), 1, 1), 0xCAFEF00Du);
    EXPECT_EQ(CallProc32W(peek, proc("Peek"), 0, 1), Unreadable) << "a far pointer is no flat address";
    // Offset 14 of 16: a four-byte read would end at 18, past the block, so it is refused although
    // the pointer itself is valid.
    const std::array<DWORD, 1> past_end{p + 6};
    EXPECT_EQ(CallProc32W(past_end, proc("Peek"), 1, 1), Unreadable) << "bounds of the block";
}

TEST_F(ThunkTest, ANullPointerStaysNull) {
    register_probe();
    const std::array<DWORD, 1> args{0};
    // The argument is marked as a pointer, yet 0 must arrive as 0 so that the function can still
    // test for null.
    EXPECT_EQ(CallProc32W(args, proc("IsNull"), 1, 1), 1u);
}

TEST_F(ThunkTest, AWrongCountCallsNothing) {
    register_probe();
    const std::array<DWORD, 2> two{1, 2};
    // Here the count agrees with the array, but Peek takes one parameter. In the next call the
    // array holds fewer values than the count says.
    EXPECT_EQ(CallProc32W(two, proc("Peek"), 0, 2), 0u);
    EXPECT_EQ(CallProc32W(std::span(two).first(1), proc("Peek"), 0, 2), 0u);
    EXPECT_EQ(win16::last_error32(), win16::ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ThunkTest, AnAddressThatIsNoFunctionCallsNothing) {
    DWORD k = LoadLibraryEx32W("kernel32", 0, 0);
    DWORD last_error = GetProcAddress32W(k, "GetLastError");
    // Zero, a module handle, addresses close to a real function and one with the top bit set: only
    // an exact function address may be called.
    for (DWORD bogus : {DWORD{0}, k, last_error + 1, last_error + 0x10000, DWORD{0x80000000}}) {
        EXPECT_EQ(CallProc32W({}, bogus, 0, 0), 0u) << std::hex << bogus;
    }
}

TEST_F(ThunkTest, User32GetCaptureNamesTheCaptureWindowIn32Bits) {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ThunkProbe";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND w = CreateWindow("ThunkProbe", "", WS_POPUP, 0, 0, 10, 10, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    SetCapture(w);
    DWORD get_capture = GetProcAddress32W(LoadLibraryEx32W("user32", 0, 0), "GetCapture");
    DWORD w32 = CallProc32W({}, get_capture, 0, 0);
    EXPECT_EQ(w32, win16::hwnd32_of(w));
    // Makes sure the function returned the wide handle and not the 16-bit one extended with zeros.
    EXPECT_NE(w32, DWORD(static_cast<Word>(w)));
    EXPECT_EQ(win16::hwnd_from32(w32), w);
    ReleaseCapture();
    // With no capture window the result is 0, not a handle made from nothing.
    EXPECT_EQ(CallProc32W({}, get_capture, 0, 0), 0u);
}

TEST_F(ThunkTest, LibrariesDetachWhenTheirLastReferenceGoes) {
    std::vector<std::string> detached;
    // The second callback of the pair runs when the last reference goes. It writes to a local
    // vector, so both modules have to be released before the test ends.
    win16::register_module32("liba", {}, {nullptr, [&] { detached.push_back("a"); }});
    win16::register_module32("libb", {}, {nullptr, [&] { detached.push_back("b"); }});
    DWORD a = LoadLibraryEx32W("liba", 0, 0);
    // A second reference, so the first free of liba must not detach it. libb then goes first, and
    // the order follows the last frees, not the loads.
    LoadLibraryEx32W("liba", 0, 0);
    DWORD b = LoadLibraryEx32W("libb", 0, 0);
    FreeLibrary32W(a);
    EXPECT_TRUE(detached.empty());
    FreeLibrary32W(b);
    FreeLibrary32W(a);
    EXPECT_EQ(detached, (std::vector<std::string>{"b", "a"}));
}

}  // namespace
