// The 16-bit module table: KERNEL's thunk exports, missing modules and reference counts.
#include "system/win16/KernelModule.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "system/win16/Reset.h"
#include "system/win16/KernelThunks.h"

namespace {

// Checks the table of 16-bit modules through the calls a program uses: LoadLibrary gives a handle
// and counts a reference, GetProcAddress looks up an export, and FreeLibrary drops a reference.
// KERNEL is always present, and configure_thunks decides which 32-bit thunks it exports; other
// modules become loadable through register_module16. An export carries its function type, and
// proc_as gives the function back only for that type. The reset before each test restores the
// default thunks.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override { win16::reset_system(); }
};

int answer() { return 42; }

TEST_F(ModuleTest, AMissingModuleGivesFileNotFound) {
    // LoadLibrary reports failure as a small number in place of a handle; values below 32 are
    // errors, and 2 means file not found.
    EXPECT_EQ(static_cast<Word>(LoadLibrary("NOSUCH")), 2);
    EXPECT_EQ(static_cast<Word>(LoadLibrary(nullptr)), 2);
    // The error code passed on as if it were a handle finds nothing, so a caller that skipped the
    // check gets a null entry.
    EXPECT_EQ(GetProcAddress(HINSTANCE{2}, "CALLPROC32W"), nullptr);
}

TEST_F(ModuleTest, KernelIsFoundUnderAnySpelling) {
    HINSTANCE k = LoadLibrary("KERNEL");
    EXPECT_GE(static_cast<Word>(k), 32);
    EXPECT_EQ(LoadLibrary("kernel"), k);
    // Folder, extension and letter case are ignored: only the base name decides, so the three
    // spellings give the same handle.
    EXPECT_EQ(LoadLibrary("C:\\WINDOWS\\SYSTEM\\KERNEL.EXE"), k);
}

struct ExportCase {
    const char* name;
    bool found;
    friend void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }
};

class KernelExport : public ModuleTest, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(KernelExport, MatchesNamesCaseInsensitively) {
    HINSTANCE k = LoadLibrary("KERNEL");
    EXPECT_EQ(GetProcAddress(k, GetParam().name) != nullptr, GetParam().found) << GetParam().name;
    FreeLibrary(k);
}

// The whole name has to match: CALLPROC32 without its last letter is not found, nor is an empty
// name.
INSTANTIATE_TEST_SUITE_P(Names, KernelExport,
                         ::testing::Values(ExportCase{"CALLPROC32W", true}, ExportCase{"CallProc32W", true},
                                           ExportCase{"freelibrary32w", true},
                                           ExportCase{"LOADLIBRARYEX32W", true},
                                           ExportCase{"GETPROCADDRESS32W", true},
                                           ExportCase{"CALLPROC32", false}, ExportCase{"", false}));

TEST_F(ModuleTest, AnEntryComesBackOnlyAsTheTypeItWasExportedWith) {
    HINSTANCE k = LoadLibrary("KERNEL");
    FARPROC p = GetProcAddress(k, "LOADLIBRARYEX32W");
    EXPECT_EQ(win16::proc_as<decltype(LoadLibraryEx32W)>(p), &LoadLibraryEx32W);
    // Asking with another function type gives null instead of a pointer that would be called with
    // the wrong arguments. A null entry also stays null.
    EXPECT_EQ(win16::proc_as<decltype(FreeLibrary32W)>(p), nullptr);
    EXPECT_EQ(win16::proc_as<decltype(FreeLibrary32W)>(nullptr), nullptr);
}

struct ThunkCase {
    win16::ThunkSet set;
    const char* missing;  // null: all present
    friend void PrintTo(const ThunkCase& c, std::ostream* os) { *os << "missing " << (c.missing ? c.missing : "nothing"); }
};

class ConfiguredThunks : public ModuleTest, public ::testing::WithParamInterface<ThunkCase> {};

TEST_P(ConfiguredThunks, KernelExportsOnlyTheChosenOnes) {
    win16::configure_thunks(GetParam().set);
    HINSTANCE k = LoadLibrary("KERNEL");
    for (const char* name : {"CALLPROC32W", "FREELIBRARY32W", "LOADLIBRARYEX32W", "GETPROCADDRESS32W"}) {
        // A null name means nothing is missing and "all" means everything is; otherwise just the
        // named export is. std::string makes the comparison go by text and not by address.
        bool wanted = GetParam().missing == nullptr ||
                      (std::string(GetParam().missing) != "all" && std::string(GetParam().missing) != name);
        EXPECT_EQ(GetProcAddress(k, name) != nullptr, wanted) << name;
    }
}

// The flags stand for CALLPROC32W, FREELIBRARY32W, GETPROCADDRESS32W and LOADLIBRARYEX32W in that
// order. The last two are swapped compared with the name list in the test above.
INSTANTIATE_TEST_SUITE_P(
    Sets, ConfiguredThunks,
    ::testing::Values(ThunkCase{win16::ThunkSet::all(), nullptr}, ThunkCase{win16::ThunkSet::none(), "all"},
                      ThunkCase{{false, true, true, true}, "CALLPROC32W"},
                      ThunkCase{{true, false, true, true}, "FREELIBRARY32W"},
                      ThunkCase{{true, true, false, true}, "GETPROCADDRESS32W"},
                      ThunkCase{{true, true, true, false}, "LOADLIBRARYEX32W"}));

TEST_F(ModuleTest, ResetBringsTheThunksBack) {
    win16::configure_thunks(win16::ThunkSet::none());
    win16::reset_system();
    EXPECT_NE(GetProcAddress(LoadLibrary("KERNEL"), "CALLPROC32W"), nullptr);
}

TEST_F(ModuleTest, KernelStaysResidentWhateverTheProgramFrees) {
    HINSTANCE k = LoadLibrary("KERNEL");
    // One reference belongs to the system and one to this load. The three frees below outnumber
    // the loads, yet the count stops at 1 and the exports stay usable.
    EXPECT_EQ(GetModuleUsage(k), 2);
    FreeLibrary(k);
    FreeLibrary(k);
    FreeLibrary(k);
    EXPECT_EQ(GetModuleUsage(k), 1);
    EXPECT_NE(GetProcAddress(k, "CALLPROC32W"), nullptr);
}

TEST_F(ModuleTest, ALoadableModuleIsUnloadedWithItsLastReference) {
    // Registering only makes the module available; the count of 2 below comes from the two loads.
    win16::register_module16("MYLIB", {win16::make_proc("ANSWER", &answer)});
    HINSTANCE a = LoadLibrary("mylib.dll");
    ASSERT_GE(static_cast<Word>(a), 32);
    EXPECT_EQ(LoadLibrary("MYLIB"), a);
    EXPECT_EQ(GetModuleUsage(a), 2);
    auto* fn = win16::proc_as<int()>(GetProcAddress(a, "Answer"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 42);
    FreeLibrary(a);
    FreeLibrary(a);
    EXPECT_EQ(GetModuleUsage(a), 0);
    // After the last reference is gone the old handle finds no exports.
    EXPECT_EQ(GetProcAddress(a, "ANSWER"), nullptr);
    HINSTANCE again = LoadLibrary("MYLIB");
    // The handle must be new, so that one kept from before the unload cannot reach the reloaded
    // module by accident.
    EXPECT_NE(again, a) << "a reloaded module gets a fresh handle";
}

TEST_F(ModuleTest, AnEntryHandedOutStaysValidAfterItsExportsAreReplaced) {
    HINSTANCE k = LoadLibrary("KERNEL");
    FARPROC p = GetProcAddress(k, "CALLPROC32W");
    win16::configure_thunks(win16::ThunkSet::none());
    EXPECT_EQ(GetProcAddress(k, "CALLPROC32W"), nullptr);
    // The entry fetched earlier still gives its function although a new lookup by name now fails.
    // Replacing the exports must therefore not destroy entries a program may be holding.
    EXPECT_EQ(win16::proc_as<decltype(CallProc32W)>(p), &CallProc32W);
}

}  // namespace
