// The host's set-up from the settings: drives, Windows directory and swap watched with a home's defaults, and a first run's Windows directory in memory.
#include "launcher/HostSetup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "launcher/HostDisks.h"
#include "launcher/Options.h"
#include "system/machine/Machine.h"
#include "system/win16/Dos.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t KiB = 1024;

class HostSetupTest : public ::testing::Test {
protected:
    HostSetupTest() {
        std::random_device rd;
        scratch = fs::temp_directory_path() / ("brindlow-setup-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(scratch);
        scratch = fs::canonical(scratch);
    }
    ~HostSetupTest() override {
        machine::install(nullptr);
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    fs::path scratch;
};

struct EnvCase {
    std::map<std::string, std::string> env;  // "$T" in a value is the scratch folder
    std::map<char, std::string> drives;
    std::string windows;  // "" for the one held in memory
    bool swap_in_use = false;
    std::string problem = {};
    std::string looked_in = {};  // where the user's own was looked for, when held in memory
};

// Through the process's own environment, as the program reads it.
TEST_F(HostSetupTest, ComesFromTheEnvironment) {
    const char* names[] = {"BRINDLOW_WINDOWS", "XDG_CONFIG_HOME", "HOME", "BRINDLOW_DRIVE_C", "BRINDLOW_DRIVE_D",
                           "BRINDLOW_DRIVE_Z", "BRINDLOW_DRIVE_A", "BRINDLOW_SWAP"};
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* n : names) saved[n] = std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt;
    // Homes: one with a Windows directory of the user's in each place, one without, one whose
    // is a link that leads nowhere.
    fs::create_directories(scratch / "u/.config/brindlow");
    fs::create_directories(scratch / "u/x/brindlow");
    fs::create_directories(scratch / "new/.config");
    fs::create_directories(scratch / "linked/.config");
    fs::create_symlink(scratch / "gone", scratch / "linked/.config/brindlow");

    EnvCase table[] = {
        {{{"HOME", "$T/u"}}, {{'C', "/"}}, "$T/u/.config/brindlow"},
        {{{"HOME", "$T/u"}, {"XDG_CONFIG_HOME", "$T/u/x"}}, {{'C', "/"}}, "$T/u/x/brindlow"},
        {{{"HOME", "$T/u"}, {"XDG_CONFIG_HOME", "rel"}}, {{'C', "/"}}, "$T/u/.config/brindlow"},
        {{{"HOME", "$T/u"}, {"BRINDLOW_WINDOWS", "/w"}, {"XDG_CONFIG_HOME", "$T/u/x"}}, {{'C', "/"}}, "/w"},
        {{{"BRINDLOW_DRIVE_C", "/c"}, {"BRINDLOW_DRIVE_D", "/d"}, {"BRINDLOW_DRIVE_Z", "/z"},
          {"BRINDLOW_DRIVE_A", "/a"}, {"BRINDLOW_WINDOWS", "/w"}},
         {{'C', "/c"}, {'D', "/d"}, {'Z', "/z"}},
         "/w"},
        {{{"BRINDLOW_DRIVE_C", ""}, {"BRINDLOW_WINDOWS", ""}, {"HOME", ""}}, {{'C', "/"}}, "", true},
        {{{"BRINDLOW_SWAP", "in-use"}, {"BRINDLOW_WINDOWS", "/w"}}, {{'C', "/"}}, "/w", true},
        {{{"BRINDLOW_SWAP", "file"}, {"BRINDLOW_WINDOWS", "/w"}}, {{'C', "/"}}, "/w", false},
        {{{"BRINDLOW_SWAP", ""}, {"BRINDLOW_WINDOWS", "/w"}}, {{'C', "/"}}, "/w", false},
        {{{"BRINDLOW_SWAP", "In-Use"}, {"BRINDLOW_WINDOWS", "/w"}},
         {{'C', "/"}},
         "/w",
         false,
         "BRINDLOW_SWAP=In-Use is neither \"file\" nor \"in-use\"; watching the swap file"},
        // A first run: the swap in use from a Windows directory in memory, unless the file is asked for.
        {{{"HOME", "$T/new"}}, {{'C', "/"}}, "", true, "", "$T/new/.config/brindlow"},
        {{{"HOME", "$T/new"}, {"BRINDLOW_SWAP", "file"}}, {{'C', "/"}}, "", false, "", "$T/new/.config/brindlow"},
        {{{"XDG_CONFIG_HOME", "$T/none"}}, {{'C', "/"}}, "", true, "", "$T/none/brindlow"},
        // Anything of the name is the user's own, to be used or complained of.
        {{{"HOME", "$T/linked"}}, {{'C', "/"}}, "$T/linked/.config/brindlow"},
    };
    auto with_scratch = [&](std::string s) {
        for (std::size_t at; (at = s.find("$T")) != std::string::npos;) s.replace(at, 2, scratch.string());
        return s;
    };
    for (const EnvCase& c : table) {
        for (const char* n : names) unsetenv(n);
        std::string said_env;
        for (const auto& [k, v] : c.env) {
            setenv(k.c_str(), with_scratch(v).c_str(), 1);
            said_env += k + "=" + v + " ";
        }
        SCOPED_TRACE(said_env);
        launcher::Environment env = launcher::process_environment();
        launcher::OptionsRead read = launcher::read_options({}, env);
        launcher::HostSetup setup = launcher::host_setup(read.settings, env);
        EXPECT_EQ(setup.disk.drives, c.drives);
        EXPECT_EQ(setup.disk.windows_folder, with_scratch(c.windows));
        EXPECT_EQ(setup.disk.windows_in_memory, c.windows.empty());
        EXPECT_EQ(setup.looked_in, with_scratch(c.looked_in));
        EXPECT_EQ(setup.swap_in_use, c.swap_in_use);
        EXPECT_EQ(read.said, c.problem.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.problem});
        EXPECT_EQ(setup.meminfo, "/proc/meminfo");
    }
    for (const auto& [k, v] : saved) {
        if (v)
            setenv(k.c_str(), v->c_str(), 1);
        else
            unsetenv(k.c_str());
    }
}

// A first run's set-up with a meminfo file of the test's own.
launcher::HostSetup first_run(const fs::path& drive_c, const fs::path& meminfo, bool swap_in_use = true) {
    launcher::HostSetup setup;
    setup.disk.drives = {{'C', drive_c.string()}};
    setup.disk.windows_in_memory = true;
    setup.looked_in = "/home/u/.config/brindlow";
    setup.swap_in_use = swap_in_use;
    setup.meminfo = meminfo.string();
    return setup;
}

struct FirstRunCase {
    const char* what;
    const char* meminfo;  // nullptr: none at all
    bool swap_in_use;
    std::int32_t size, free;  // what the program's DOS calls give
    const char* said;         // after "no Windows directory is set and /home/u/.config/brindlow does not exist"
};

void PrintTo(const FirstRunCase& c, std::ostream* os) { *os << c.what; }

class FirstRun : public HostSetupTest, public ::testing::WithParamInterface<FirstRunCase> {};

// The Windows directory held in memory is C:\WINDOWS whatever C: holds, empty but for the swap in
// use: no system.ini or win.ini to read, and the host's own folder of that name is not it.
TEST_P(FirstRun, HoldsAWindowsDirectoryInMemoryWhoseSwapFileIsTheSwapInUse) {
    const FirstRunCase& c = GetParam();
    fs::path c_drive = scratch / "c";
    fs::create_directories(c_drive / "WINDOWS");
    std::ofstream(c_drive / "WINDOWS" / "win386.swp") << "a file of the host's";
    std::ofstream(c_drive / "WINDOWS" / "system.ini") << "[386enh]\nPagingDrive=C:\n";
    if (c.meminfo) std::ofstream(scratch / "meminfo") << c.meminfo;
    launcher::HostSetup setup = first_run(c_drive, scratch / "meminfo", c.swap_in_use);
    EXPECT_EQ(launcher::first_run_words(setup),
              std::string("no Windows directory is set and /home/u/.config/brindlow does not exist") + c.said);

    launcher::HostDisks disks(setup);
    EXPECT_EQ(disks.problem(), "");
    machine::Machine m;
    m.disk = &disks.disk();
    machine::install(&m);
    EXPECT_EQ(m.disk->windows_directory(), "C:\\WINDOWS");
    TSearchRec rec{};
    DosSetDTA(&rec);
    testing::internal::CaptureStderr();
    Word found = DosFindFirst("C:\\WINDOWS\\win386.swp", faReadOnly);
    testing::internal::GetCapturedStderr();
    DosSetDTA(nullptr);
    const bool shown = c.swap_in_use && c.meminfo;
    if (shown) {
        EXPECT_EQ(found, 0);
        EXPECT_EQ(std::int32_t(rec.size[0] | rec.size[1] << 8 | rec.size[2] << 16 | rec.size[3] << 24), c.size);
    } else {
        EXPECT_EQ(found, Word(machine::DosError::no_more_files));
    }
    if (c.swap_in_use) {
        EXPECT_EQ(DosDiskFree(3), c.free);
    }
    EXPECT_EQ(m.disk->read_file("C:\\WINDOWS\\system.ini", 65536), std::nullopt);
    machine::FindResult every = m.disk->find_first("C:\\WINDOWS\\*.*", faReadOnly);
    EXPECT_EQ(every.error, shown ? machine::DosError::none : machine::DosError::no_more_files);
    if (shown) {
        EXPECT_EQ(every.entry.name, "WIN386.SWP");
    }
    EXPECT_EQ(m.disk->find_first("C:\\WINDOWS\\SYSTEM\\x", faReadOnly).error, machine::DosError::path_not_found);
    EXPECT_EQ(m.disk->find_first("C:\\WINDOWS", faDirectory).entry.attr, faDirectory);
    // The rest of C: is the host's.
    std::ofstream(c_drive / "other.swp") << "12345";
    EXPECT_EQ(m.disk->find_first("C:\\other.swp", faReadOnly).entry.size, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FirstRun,
    ::testing::Values(
        FirstRunCase{"a quarter of 8 MiB in use", "SwapTotal: 8192 kB\nSwapFree: 6144 kB\n", true, 2048 * KiB,
                     6144 * KiB, "; showing the swap in use (of 8.0 MB) from a Windows directory held in memory"},
        FirstRunCase{"no swap at all", "SwapTotal: 0 kB\nSwapFree: 0 kB\n", true, 0, 0,
                     ", and this machine has no swap; a Windows directory held in memory shows 0.0 MB (0 %)"},
        FirstRunCase{"no meminfo to read", nullptr, true, 0, 0,
                     "; showing the swap in use from a Windows directory held in memory"},
        FirstRunCase{"the swap file asked for", "SwapTotal: 8192 kB\nSwapFree: 6144 kB\n", false, 0, 0,
                     "; a Windows directory held in memory has no swap file: 0.0 MB (0 %)"}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST_F(HostSetupTest, AFirstRunWithoutAHomeSaysSo) {
    launcher::HostSetup setup = first_run(scratch, scratch / "meminfo", false);
    setup.looked_in = "";
    EXPECT_EQ(launcher::first_run_words(setup), "no Windows directory is set and there is no home folder; a Windows "
                                                "directory held in memory has no swap file: 0.0 MB (0 %)");
    setup.disk.windows_in_memory = false;
    setup.disk.windows_folder = scratch.string();
    EXPECT_EQ(launcher::first_run_words(setup), "");
}

}  // namespace
