// The bridge's declarations: identifiers, masks, name look-ups, the table block and the exit procedure.
#include "tray/Call32.h"

#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "system/runtime/ExitProc.h"
#include "system/win16/KernelGlobalMemory.h"
#include "system/win16/KernelSelectors.h"
#include "system/win16/KernelThunks.h"
#include "system/win16/Win32Modules.h"
#include "tests/win16/thunk_test_machine.h"

namespace {

// Every test gets its own machine and a fresh Call32Init. The two lists are filled by the
// callbacks of libraries made with register_lib, so they show what the bridge asked for and what
// it let go, in order.
class Call32DeclareTest : public ::testing::Test {
protected:
    // Built with the fixture, before SetUp, so that Call32Init already runs against it.
    thunk_test::Machine machine;
    std::vector<std::string> lookups;
    std::vector<std::string> detached;

    void SetUp() override { Call32Init(); }

    // A library that records the names it is asked for; exports are given by name only.
    void register_lib(const char* lib, std::vector<std::string> names) {
        std::vector<win16::Export32> exports;
        // The exported bodies just return 0: these tests look at declarations and do not call
        // through them.
        for (const std::string& n : names) exports.push_back(win16::export32(n, [] { return DWORD{0}; }));
        // The callback may run long after this function returns, so it keeps its own copy of the
        // name instead of the caller's pointer.
        std::string tag = lib;
        win16::register_module32(lib, std::move(exports),
                                 {[this](std::string_view n) { lookups.emplace_back(n); },
                                  [this, tag] { detached.push_back(tag); }});
    }
    // Pairs its load with a free, so the library's usage count is the same afterwards. The library
    // must still be loaded through the table for the address to be worth comparing.
    static DWORD address_of(const char* lib, const char* name) {
        DWORD m = LoadLibraryEx32W(lib, 0, 0);
        DWORD a = GetProcAddress32W(m, name);
        FreeLibrary32W(m);
        return a;
    }
};

// Builds the expected image of one table entry: five 32-bit fields, lowest byte first, 20 bytes in
// all. A count of 2 becomes 02 00 00 00 in bytes 16 to 19.
std::array<Byte, 20> entry_bytes(DWORD lib, DWORD proc, DWORD pmask, DWORD wmask, DWORD count) {
    std::array<Byte, 20> b{};
    const DWORD fields[5] = {lib, proc, pmask, wmask, count};
    for (int f = 0; f < 5; ++f)
        for (int i = 0; i < 4; ++i) b[std::size_t(f * 4 + i)] = Byte(fields[f] >> (8 * i));
    return b;
}

// A successful declaration returns its position in the table, here 0. The first one also resolves
// the thunks and allocates the table, so this test covers all the state that appears at once.
TEST_F(Call32DeclareTest, TheFirstShellNotifyIconDeclaration) {
    EXPECT_EQ(Call32Declare("Shell_NotifyIcon", "shell32", "ip"), 0);
    tray::Call32State s = tray::call32_state();
    EXPECT_FALSE(Call32Failed);
    EXPECT_EQ(s.ThunksReady, 1);
    EXPECT_EQ(s.EntryCount, 1);
    EXPECT_EQ(s.EntryCapacity, 10);
    // Room for ten entries of 20 bytes. The block stays locked once for as long as the table is in
    // use, which keeps the far pointer in EntryTable valid.
    EXPECT_EQ(GlobalSize(s.EntryBlock), 200u);
    EXPECT_EQ(win16::global_lock_count(s.EntryBlock), 1u);
    EXPECT_EQ(OFFSETOF(s.EntryTable), 0);
    EXPECT_EQ(win16::module32_usage("shell32"), 1);

    // Loaded again just to learn the handle the entry should hold. This adds a reference, so it
    // has to come after the usage check above.
    DWORD shell32 = LoadLibraryEx32W("shell32", 0, 0);
    std::array<Byte, 20> expected =
        entry_bytes(shell32, GetProcAddress32W(shell32, "Shell_NotifyIcon"), 1, 0, 2);
    const Byte* actual = static_cast<const Byte*>(win16::host_ptr(s.EntryTable, 20));
    ASSERT_NE(actual, nullptr);
    EXPECT_EQ(std::vector<Byte>(actual, actual + 20), std::vector<Byte>(expected.begin(), expected.end()));
}

// `letters` is an owning string because two of the cases are put together at run time.
struct MaskCase {
    std::string letters;
    DWORD pointer_mask, window_mask, count;
    // GoogleTest finds this function through the argument's type and uses it to show the parameter
    // in its output.
    friend void PrintTo(const MaskCase& c, std::ostream* os) { *os << "\"" << c.letters << "\""; }
};

class Call32Masks : public Call32DeclareTest, public ::testing::WithParamInterface<MaskCase> {};

// Counting letters from 1, letter k of L sets bit L - k. In "pwi" the p sets bit 2 of the pointer
// mask (4), the w sets bit 1 of the window mask (2), and the i sets nothing.
TEST_P(Call32Masks, LetterKOfLLandsInBitLMinusK) {
    register_lib("testlib", {"Foo"});
    const MaskCase& c = GetParam();
    // An ASSERT, since without a successful declaration there is no entry 0 to read.
    ASSERT_EQ(Call32Declare("Foo", "testlib", c.letters.c_str()), 0) << c.letters;
    tray::Call32Entry e = tray::call32_entry(0);
    EXPECT_EQ(e.PointerMask, c.pointer_mask) << c.letters;
    EXPECT_EQ(e.WindowMask, c.window_mask) << c.letters;
    EXPECT_EQ(e.ArgCount, c.count) << c.letters;
}

// The two 32-letter cases reach both ends of a mask: a p in front sets bit 31, 0x80000000, and a w
// at the end sets bit 0. "wwww" gives 8 + 4 + 2 + 1 = 15.
INSTANTIATE_TEST_SUITE_P(Templates, Call32Masks,
                         ::testing::Values(MaskCase{"ip", 1, 0, 2}, MaskCase{"pwi", 4, 2, 3},
                                           MaskCase{"", 0, 0, 0}, MaskCase{"wwww", 0, 15, 4},
                                           // Appended: gcc 12 at -O3 warns of an overlapping copy in "p" + s.
                                           MaskCase{std::string("p").append(31, 'i'), 0x80000000, 0, 32},
                                           MaskCase{std::string(31, 'i') + "w", 0, 1, 32}));

struct FailCase {
    std::string letters;
    LongInt identifier;
    friend void PrintTo(const FailCase& c, std::ostream* os) { *os << "\"" << c.letters << "\""; }
};

class Call32BadTemplate : public Call32DeclareTest, public ::testing::WithParamInterface<FailCase> {};

// A failure returns -(L + 1): 33 letters give -34 and "wX" gives -3. Upper-case letters, spaces
// and digits are refused, as is a 33rd letter, and no entry is used up.
TEST_P(Call32BadTemplate, FailsWithMinusLengthPlusOne) {
    register_lib("testlib", {"Foo"});
    EXPECT_EQ(Call32Declare("Foo", "testlib", GetParam().letters.c_str()), GetParam().identifier)
        << "'" << GetParam().letters << "'";
    EXPECT_TRUE(Call32Failed);
    EXPECT_EQ(tray::call32_state().EntryCount, 0);
    // Shows that a refused template leaves no reference behind on the library.
    EXPECT_EQ(win16::module32_usage("testlib"), 0) << "nothing loaded for a bad template";
}

INSTANTIATE_TEST_SUITE_P(Templates, Call32BadTemplate,
                         ::testing::Values(FailCase{std::string(33, 'i'), -34}, FailCase{"I", -2},
                                           FailCase{"P", -2}, FailCase{"W", -2}, FailCase{"i p", -4},
                                           FailCase{"ip1", -4}, FailCase{"wX", -3}));

// The added one matters here: an empty template has length 0, and a plain negative length would
// look like the valid first entry.
TEST_F(Call32DeclareTest, AnEmptyTemplateThatFailsGivesMinusOne) {
    EXPECT_EQ(Call32Declare("Foo", "nosuchlib", ""), -1);
    EXPECT_EQ(Call32Declare("NoSuchFunction", "shell32", "ip"), -3);
    EXPECT_EQ(win16::module32_usage("shell32"), 0) << "the library goes back when no name is found";
}

// `decorated` and `suffixed` say whether a derived name of that kind is expected to be asked for
// at this length.
struct NameCase {
    std::size_t length;
    bool decorated, suffixed;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.length << " characters" << (c.decorated ? ", decorated" : "") << (c.suffixed ? ", suffixed" : ""); }
};

class Call32NameLength : public Call32DeclareTest, public ::testing::WithParamInterface<NameCase> {};

// The order is the plain name, then "_name@8", then "nameA". With 121 characters the decorated
// form has 124 and is tried, with 122 it has 125 and is not. The suffixed form is still tried at
// 126 characters and dropped at 127.
TEST_P(Call32NameLength, DerivedNamesAreTriedOnlyWhileTheyFitTheBuffer) {
    // With no exports every look-up fails, so the bridge goes through all the names it is willing
    // to try.
    register_lib("testlib", {});
    std::string name(GetParam().length, 'n');
    EXPECT_EQ(Call32Declare(name.c_str(), "testlib", "ip"), -3);
    std::vector<std::string> expected{name};
    if (GetParam().decorated) expected.push_back("_" + name + "@8");
    if (GetParam().suffixed) expected.push_back(name + "A");
    EXPECT_EQ(lookups, expected) << "length " << GetParam().length;
}

INSTANTIATE_TEST_SUITE_P(Lengths, Call32NameLength,
                         ::testing::Values(NameCase{121, true, true}, NameCase{122, false, true},
                                           NameCase{125, false, true}, NameCase{126, false, false}));

// The number after the @ is four bytes for each template letter: "ip" gives 8, an empty template 0
// and 32 letters 128.
struct ExportCase {
    const char* exported;
    const char* letters;
    friend void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.exported << " for \"" << c.letters << "\""; }
};

class Call32DerivedName : public Call32DeclareTest, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(Call32DerivedName, IsFoundAndItsAddressStored) {
    // "Other" is registered first, so storing the address of the first export instead of the
    // matching one would be noticed.
    register_lib("testlib", {"Other", GetParam().exported});
    ASSERT_EQ(Call32Declare("Foo", "testlib", GetParam().letters), 0);
    EXPECT_EQ(tray::call32_entry(0).Proc32, address_of("testlib", GetParam().exported));
    EXPECT_EQ(lookups.back(), GetParam().exported);
}

INSTANTIATE_TEST_SUITE_P(Exports, Call32DerivedName,
                         ::testing::Values(ExportCase{"_Foo@8", "ip"}, ExportCase{"_Foo@0", ""},
                                           ExportCase{"_Foo@128", "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"},
                                           ExportCase{"FooA", "ip"}));

TEST_F(Call32DeclareTest, TheExactNameWinsOverTheDerivedOnes) {
    // The plain name is registered last, to show that the bridge's own order of look-ups decides
    // and not the library's order of exports.
    register_lib("testlib", {"FooA", "_Foo@8", "Foo"});
    ASSERT_EQ(Call32Declare("Foo", "testlib", "ip"), 0);
    // Has to be checked before address_of, which performs a look-up of its own in the same
    // library.
    EXPECT_EQ(lookups, std::vector<std::string>{"Foo"});
    EXPECT_EQ(tray::call32_entry(0).Proc32, address_of("testlib", "Foo"));
}

// Repeated declarations are not merged: each gets its own entry and its own reference. At exit the
// entries go from last to first, so libb is detached before liba, and liba appears once, when its
// second reference is gone.
TEST_F(Call32DeclareTest, DeclaringTwiceHoldsTwoReferencesReleasedLaterEntryFirst) {
    register_lib("liba", {"Foo"});
    register_lib("libb", {"Foo"});
    EXPECT_EQ(Call32Declare("Foo", "liba", "i"), 0);
    EXPECT_EQ(Call32Declare("Foo", "liba", "i"), 1);
    EXPECT_EQ(Call32Declare("Foo", "libb", "i"), 2);
    EXPECT_EQ(win16::module32_usage("liba"), 2);
    RunExitProcs();
    EXPECT_EQ(detached, (std::vector<std::string>{"libb", "liba"}));
    EXPECT_EQ(win16::module32_usage("liba"), 0);
}

// The flag is never cleared by a later success. The failed call takes no entry, which is why the
// next one gets 1.
TEST_F(Call32DeclareTest, OneFailureKeepsCall32FailedTrue) {
    EXPECT_EQ(Call32Declare("Shell_NotifyIcon", "shell32", "ip"), 0);
    EXPECT_FALSE(Call32Failed);
    EXPECT_LT(Call32Declare("Shell_NotifyIcon", "shell32", "iq"), 0);
    EXPECT_EQ(Call32Declare("Shell_NotifyIcon", "shell32", "ip"), 1);
    EXPECT_TRUE(Call32Failed);
}

TEST_F(Call32DeclareTest, ExitReleasesTheTableAndKeepsTheEntryPoints) {
    // Read before Call32Exit runs; it is the procedure that was installed when Call32Init put
    // itself in front, and it has to be back in ExitProc afterwards.
    TExitProc before_init = tray::call32_state().SavedExitProc;
    EXPECT_EQ(ExitProc, &Call32Exit);
    Call32Declare("Shell_NotifyIcon", "shell32", "ip");
    tray::Call32State ready = tray::call32_state();
    Call32Exit();
    tray::Call32State s = tray::call32_state();
    EXPECT_EQ(ExitProc, before_init);
    EXPECT_EQ(s.EntryCount, 0);
    EXPECT_EQ(s.EntryCapacity, 0);
    EXPECT_EQ(s.EntryTable, 0u);
    EXPECT_EQ(s.EntryBlock, HGLOBAL{});
    EXPECT_EQ(win16::live_block_count(), 0u);
    EXPECT_EQ(win16::module32_usage("shell32"), 0);
    // The resolved entry points outlast the table: exit clears the count, capacity, pointer and
    // block, but leaves the thunk addresses as they were.
    EXPECT_EQ(s.ThunksReady, 1);
    EXPECT_EQ(s.CallProc32W, ready.CallProc32W);
    EXPECT_EQ(s.GetLastErrorAddress, ready.GetLastErrorAddress);
}

TEST_F(Call32DeclareTest, ExitHandsTheChainOnToTheProcedureBeforeIt) {
    static int earlier_ran = 0;
    // The counter is static because only a lambda without captures converts to a plain procedure
    // pointer. Setting it back to zero keeps repeated runs in one process independent.
    earlier_ran = 0;
    // SetUp has already run Call32Init, so the test starts again and installs its procedure first;
    // Call32Init saves whatever ExitProc holds at that moment.
    win16::reset_system();
    ExitProc = [] { ++earlier_ran; };
    Call32Init();
    RunExitProcs();
    EXPECT_EQ(earlier_ran, 1);
}

// Without any thunks the failure values still follow the template length, -3 for "ip" and -1 for
// an empty one. No table is allocated, and running the exit procedures must cope with that.
TEST_F(Call32DeclareTest, ASixteenBitOnlyWindowsFailsEveryDeclarationAndExitFreesNothing) {
    win16::configure_thunks(win16::ThunkSet::none());
    EXPECT_EQ(Call32Declare("Shell_NotifyIcon", "shell32", "ip"), -3);
    EXPECT_EQ(Call32Declare("Shell_NotifyIcon", "shell32", ""), -1);
    tray::Call32State s = tray::call32_state();
    EXPECT_TRUE(Call32Failed);
    EXPECT_EQ(s.ThunksReady, 0);
    EXPECT_EQ(s.EntryBlock, HGLOBAL{});
    RunExitProcs();
    EXPECT_EQ(win16::live_block_count(), 0u);
    EXPECT_EQ(win16::module32_usage("shell32"), 0);
}

// Four of the cases switch off one thunk each; the fifth keeps the thunks and takes GetLastError
// away from kernel32.
struct MissingCase {
    win16::ThunkSet set;
    bool kernel32_has_get_last_error;
    friend void PrintTo(const MissingCase& c, std::ostream* os) { *os << "GetLastError " << (c.kernel32_has_get_last_error ? "exported" : "missing"); }
};

class Call32MissingEntryPoint : public Call32DeclareTest, public ::testing::WithParamInterface<MissingCase> {};

// A failed start is not remembered: ThunksReady stays 0, so the next declaration resolves
// everything again and succeeds once the missing entry point is there.
TEST_P(Call32MissingEntryPoint, FailsUntilTheyAreThereAndThenTriesAgain) {
    win16::configure_thunks(GetParam().set);
    if (!GetParam().kernel32_has_get_last_error) win16::register_module32("kernel32", {});
    EXPECT_EQ(Call32Declare("Shell_NotifyIcon", "shell32", "ip"), -3);
    EXPECT_EQ(tray::call32_state().ThunksReady, 0);
    win16::configure_thunks(win16::ThunkSet::all());
    win16::register_module32("kernel32", {win16::export32("GetLastError", [] { return DWORD{0}; })});
    EXPECT_EQ(Call32Declare("Shell_NotifyIcon", "shell32", "ip"), 0);
    EXPECT_EQ(tray::call32_state().ThunksReady, 1);
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, Call32MissingEntryPoint,
                         ::testing::Values(MissingCase{{false, true, true, true}, true},
                                           MissingCase{{true, false, true, true}, true},
                                           MissingCase{{true, true, false, true}, true},
                                           MissingCase{{true, true, true, false}, true},
                                           MissingCase{win16::ThunkSet::all(), false}));

TEST_F(Call32DeclareTest, TheTableGrowsByTenAndMovesWithItsEntries) {
    register_lib("testlib", {"Foo"});
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Call32Declare("Foo", "testlib", "p"), i);
    tray::Call32State before = tray::call32_state();
    std::vector<Byte> first(20 * 10);
    // The contents are copied out because growing moves the block, after which the old pointer can
    // no longer be used for comparison.
    std::memcpy(first.data(), win16::host_ptr(before.EntryTable, 200), 200);
    DWORD base = win16::selector_base(SELECTOROF(before.EntryTable));

    // The eleventh declaration finds ten of ten entries used, so the capacity goes to 20 and the
    // block to 20 * 20 = 400 bytes.
    ASSERT_EQ(Call32Declare("Foo", "testlib", "ii"), 10);
    // The state is read afresh, since the table pointer from before the growth is out of date.
    tray::Call32State after = tray::call32_state();
    EXPECT_EQ(after.EntryCapacity, 20);
    EXPECT_EQ(GlobalSize(after.EntryBlock), 400u);
    EXPECT_NE(win16::selector_base(SELECTOROF(after.EntryTable)), base) << "the block moved";
    EXPECT_EQ(std::memcmp(win16::host_ptr(after.EntryTable, 200), first.data(), 200), 0);
    EXPECT_EQ(tray::call32_entry(10).ArgCount, 2u);
}

// When growing fails, the old table must survive intact and locked, and the same declaration must
// work on the next try.
TEST_F(Call32DeclareTest, AFailedGrowthKeepsTheTableAndItsEntries) {
    register_lib("testlib", {"Foo"});
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Call32Declare("Foo", "testlib", "p"), i);
    tray::Call32Entry tenth = tray::call32_entry(9);
    win16::fail_next_global_allocations(1);
    EXPECT_EQ(Call32Declare("Foo", "testlib", "ip"), -3);
    tray::Call32State s = tray::call32_state();
    EXPECT_EQ(s.EntryCount, 10);
    EXPECT_EQ(s.EntryCapacity, 10);
    ASSERT_NE(s.EntryTable, 0u);
    EXPECT_EQ(win16::global_lock_count(s.EntryBlock), 1u);
    EXPECT_EQ(tray::call32_entry(9), tenth);
    EXPECT_EQ(Call32Declare("Foo", "testlib", "ip"), 10);
    RunExitProcs();
    // Ten entries plus the one that succeeded on the second try. A reference kept by the failed
    // attempt would leave the count at 1.
    EXPECT_EQ(win16::module32_usage("testlib"), 0) << "all eleven references released";
    EXPECT_EQ(win16::live_block_count(), 0u);
}

// The same failure with no earlier table: the capacity stays 0, and the next declaration starts
// from the beginning.
TEST_F(Call32DeclareTest, AFirstAllocationThatFailsLeavesNoTable) {
    win16::fail_next_global_allocations(1);
    EXPECT_EQ(Call32Declare("Shell_NotifyIcon", "shell32", "ip"), -3);
    EXPECT_EQ(tray::call32_state().EntryCapacity, 0);
    EXPECT_EQ(Call32Declare("Shell_NotifyIcon", "shell32", "ip"), 0);
}

// 3270 entries take 65400 bytes. Ten more would need 65600, which in 16 bits wraps to 64, so the
// next declaration has to fail with -2 for its one letter and leave the table as it is.
TEST_F(Call32DeclareTest, TheTableStopsGrowingBelow64KiBInsteadOfWrapping) {
    register_lib("testlib", {"Foo"});
    for (int i = 0; i < 3270; ++i) ASSERT_EQ(Call32Declare("Foo", "testlib", "p"), i);
    tray::Call32Entry first = tray::call32_entry(0);
    EXPECT_EQ(Call32Declare("Foo", "testlib", "p"), -2);
    tray::Call32State s = tray::call32_state();
    EXPECT_EQ(s.EntryCapacity, 3270);
    EXPECT_EQ(GlobalSize(s.EntryBlock), 65400u);
    EXPECT_EQ(tray::call32_entry(0), first);
}

}  // namespace
