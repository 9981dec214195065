// brindlow itself on this machine without a desktop: the launcher's options, each tray choice without what it needs, the console's tray lines for a real tmpfs with exact free space, and set-ups that find no swap file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
    std::string out;
    std::string err;
    int exit_code = -1;
};

// Runs the built program with nothing in its environment but what is given, so with no X display.
// It runs until it is told to stop; a terminal's interrupt after its first checks stops it.
// args are given to it as a shell would split them.
ProgramRun run_brindlow(const fs::path& scratch, const std::string& env, const std::string& args = "") {
    fs::path err = scratch / "stderr.txt";
    std::string command = "env -i " + env + " timeout -s INT 6 '" BRINDLOW_BINARY_DIR "/launcher/brindlow' " + args +
                          " 2>'" + err.string() + "'; echo \"exit=$?\"";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char chunk[512];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) run.out.append(chunk, n);
    pclose(pipe);
    std::size_t mark = run.out.rfind("exit=");
    if (mark != std::string::npos) {
        run.exit_code = std::atoi(run.out.c_str() + mark + 5);
        run.out.erase(mark);
    }
    std::ifstream in(err);
    std::stringstream s;
    s << in.rdbuf();
    run.err = s.str();
    return run;
}

class BrindlowHost : public ::testing::Test {
protected:
    BrindlowHost() {
        std::random_device rd;
        scratch = fs::temp_directory_path() / ("brindlow-run-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(scratch);
    }
    ~BrindlowHost() override {
        if (mounted && std::system(("umount '" + (scratch / "disk").string() + "'").c_str()) != 0)
            std::fprintf(stderr, "cannot unmount %s\n", (scratch / "disk").c_str());
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }

    fs::path scratch;
    bool mounted = false;
};

// The lines of the console's tray without their time of day; the time is checked for its form.
std::vector<std::string> tray_lines(const std::string& out) {
    static const std::regex line(R"(([0-2][0-9]:[0-5][0-9]:[0-6][0-9]) (.*))");
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        lines.push_back(std::regex_match(l, m, line) ? m[2].str() : "(no time) " + l);
    }
    return lines;
}

constexpr int interrupted = 124;  // timeout's status for a program it had to stop

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The options are answered before the program starts: no machine, so not a word about the
// missing display, and the same answer whatever the environment holds.
TEST_F(BrindlowHost, LauncherOptionsAnswerWithTheirTextAndStatus) {
    struct Case {
        std::string args;
        int status;
        std::vector<std::string> out_has;  // each somewhere in standard output
        std::string err_starts;            // the one line of standard error, if any
    };
    const std::vector<std::string> help_has{
        "Usage: brindlow [OPTION]...", "--windows DIR", "--drive L=DIR", "--swap file|in-use",
        "--tray auto|sni|xembed|console", "--debug TOPICS", "--display NAME", "-h, --help", "-V, --version",
        "an option wins", "notification area", "win386.swp", "BRINDLOW_WINDOWS=DIR",
        "$XDG_CONFIG_HOME/brindlow", "~/.config/brindlow", "PagingDrive", "[386enh]", "system.ini",
        "BRINDLOW_DRIVE_<L>=DIR", "BRINDLOW_SWAP=file|in-use", "/proc/meminfo", "past 2 GiB whole",
        "BRINDLOW_TRAY=auto|sni|xembed|console", "BRINDLOW_DEBUG=TOPICS", "tray, x11, disk, fonts, sni, memory, or all",
        "Brindlow writes nothing"};
    const Case cases[] = {
        {"--help", 0, help_has, ""},
        {"--help --version", 0, help_has, ""},
        {"--version", 0, {"brindlow " BRINDLOW_VERSION "\n"}, ""},
        {"-h", 0, help_has, ""},
        {"-V", 0, {"brindlow " BRINDLOW_VERSION "\n"}, ""},
        {"--verbose", 2, {}, "brindlow: unknown option '--verbose'"},
        {"win386.swp", 2, {}, "brindlow: unknown option 'win386.swp'"},
        {"--tray bogus", 2, {}, "brindlow: --tray bogus: the choices are auto, sni, xembed and console"},
        {"--swap=sometimes", 2, {}, "brindlow: --swap sometimes: the choices are file and in-use"},
        {"--windows", 2, {}, "brindlow: --windows needs a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("brindlow " + c.args);
        ProgramRun run = run_brindlow(scratch, "BRINDLOW_WINDOWS='" + (scratch / "missing").string() + "'", c.args);
        EXPECT_EQ(run.exit_code, c.status) << run.err;
        for (const std::string& want : c.out_has) EXPECT_NE(run.out.find(want), std::string::npos) << want << " in\n" << run.out;
        if (c.status == 0) {
            EXPECT_EQ(run.err, "");
            // Fits a terminal, as --help text does.
            for (const std::string& line : lines_of(run.out)) EXPECT_LE(line.size(), 80u) << line;
        } else {
            EXPECT_EQ(run.out, "");
            std::vector<std::string> err = lines_of(run.err);
            ASSERT_EQ(err.size(), 1u) << run.err;
            EXPECT_EQ(err[0].find(c.err_starts), 0u) << run.err;
        }
    }
    // The version is the whole of its answer.
    EXPECT_EQ(run_brindlow(scratch, "", "--version").out, "brindlow " BRINDLOW_VERSION "\n");
}

// A tmpfs of 32 MiB under the scratch folder with a swap file of 1 MiB in windows (a path inside
// it), which leaves exactly 31 MiB free: the figures 1.0 MB (3 %). Nothing when mounting fails.
std::optional<fs::path> tmpfs_with_swap_file(const fs::path& scratch, const fs::path& windows, bool& mounted) {
    fs::path disk = scratch / "disk";
    fs::create_directories(disk);
    std::string mount = "mount -t tmpfs -o size=32M tmpfs '" + disk.string() + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0) return std::nullopt;
    mounted = true;
    // Folders take no space on a tmpfs.
    fs::create_directories(disk / windows);
    std::ofstream(disk / windows / "win386.swp", std::ios::binary) << std::string(1024 * 1024, 's');
    return disk;
}

struct TmpfsCase {
    const char* what;
    fs::path windows;  // inside the tmpfs that C: stands for
};

void PrintTo(const TmpfsCase& c, std::ostream* os) { *os << c.what; }

class BrindlowHostTmpfs : public BrindlowHost, public ::testing::WithParamInterface<TmpfsCase> {};

TEST_P(BrindlowHostTmpfs, ShowsTheFiguresOfASwapFileInTheConsoleTray) {
    auto disk = tmpfs_with_swap_file(scratch, GetParam().windows, mounted);
    if (!disk) GTEST_SKIP() << "mounting a tmpfs needs root";
    ASSERT_EQ(fs::space(*disk).available, 31u * 1024 * 1024);

    ProgramRun run = run_brindlow(scratch, "BRINDLOW_DRIVE_C='" + disk->string() + "' BRINDLOW_WINDOWS='" +
                                               (*disk / GetParam().windows).string() + "'");
    EXPECT_EQ(run.exit_code, interrupted) << run.err;
    // The first check adds the icon; the later ones change nothing, so they say nothing. The
    // signal that stops it ends it as E&xit does, which takes the icon away.
    EXPECT_EQ(tray_lines(run.out),
              (std::vector<std::string>{"tray: picture ICON_2, tip disk space used by swap file: 1.0 MB (3 %)",
                                        "tray: icon removed"}))
        << run.out;
    EXPECT_EQ(run.err.find("brindlow: no X display"), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

// "C:\" and the folder's name: 200 characters, far past what the program's search passes to DOS.
INSTANTIATE_TEST_SUITE_P(Table, BrindlowHostTmpfs,
                         ::testing::Values(TmpfsCase{"WINDOWS", "WINDOWS"},
                                           TmpfsCase{"a Windows directory of 200 characters",
                                                     fs::path(std::string(97, 'w')) / std::string(99, 'x')}),
                         [](const auto& info) { return info.index == 0 ? "Windows" : "Long"; });

// A 3 GiB swap file (sparse, so it takes none of the room) on a tmpfs of 68 GiB: its share is
// 3 / 71, as a person would work it out, where the figures clamped to 2^31 - 1 gave 50 %.
TEST_F(BrindlowHost, ShowsTheWholeFiguresOfASwapFilePast2GiB) {
    fs::path disk = scratch / "disk";
    fs::create_directories(disk);
    if (std::system(("mount -t tmpfs -o size=68G tmpfs '" + disk.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    mounted = true;
    fs::create_directories(disk / "WINDOWS");
    std::ofstream(disk / "WINDOWS" / "win386.swp").close();
    fs::resize_file(disk / "WINDOWS" / "win386.swp", std::uintmax_t(3) << 30);
    ASSERT_EQ(fs::space(disk).available, std::uintmax_t(68) << 30);

    ProgramRun run = run_brindlow(scratch, "BRINDLOW_DRIVE_C='" + disk.string() + "' BRINDLOW_WINDOWS='" +
                                               (disk / "WINDOWS").string() + "'");
    EXPECT_EQ(run.exit_code, interrupted) << run.err;
    EXPECT_EQ(tray_lines(run.out),
              (std::vector<std::string>{"tray: picture ICON_3, tip disk space used by swap file: 3072.0 MB (4 %)",
                                        "tray: icon removed"}))
        << run.out;
}

// Each notification area BRINDLOW_TRAY names, without a desktop or a session bus: what it needs
// and lacks is said once before the console's own line, and the console shows the icon.
struct TrayChoiceCase {
    const char* asked;
    const char* said;  // "" for nothing
};

void PrintTo(const TrayChoiceCase& c, std::ostream* os) { *os << (*c.asked ? c.asked : "(unset)"); }

class BrindlowHostTray : public BrindlowHost, public ::testing::WithParamInterface<TrayChoiceCase> {};

TEST_P(BrindlowHostTray, AKindWithoutWhatItNeedsSaysSoAndTheConsoleShowsTheIcon) {
    fs::create_directories(scratch / "WINDOWS");
    std::string tray = *GetParam().asked ? std::string(" BRINDLOW_TRAY=") + GetParam().asked : "";
    ProgramRun run = run_brindlow(scratch, "BRINDLOW_DRIVE_C='" + scratch.string() + "' BRINDLOW_WINDOWS='" +
                                               (scratch / "WINDOWS").string() + "'" + tray);
    EXPECT_EQ(run.exit_code, interrupted) << run.err;
    std::vector<std::string> lines = tray_lines(run.out);
    ASSERT_FALSE(lines.empty()) << run.out;
    EXPECT_EQ(lines[0].find("tray: picture ICON_2"), 0u) << run.out;
    std::vector<std::string> said = lines_of(run.err);
    ASSERT_EQ(said.size(), *GetParam().said ? 2u : 1u) << run.err;
    if (*GetParam().said) {
        EXPECT_EQ(said[0], GetParam().said);
    }
    EXPECT_EQ(said.back().find("brindlow: no X display"), 0u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BrindlowHostTray,
    ::testing::Values(TrayChoiceCase{"", ""}, TrayChoiceCase{"auto", ""}, TrayChoiceCase{"console", ""},
                      TrayChoiceCase{"xembed",
                                     "brindlow: BRINDLOW_TRAY=xembed: no X display; the console shows the icon"},
#ifdef BRINDLOW_HAVE_SNI
                      TrayChoiceCase{"sni", "brindlow: BRINDLOW_TRAY=sni: no session bus; the console shows the icon"},
#else
                      TrayChoiceCase{"sni", "brindlow: BRINDLOW_TRAY=sni: this build has no StatusNotifierItem tray"},
#endif
                      TrayChoiceCase{"sideways",
                                     "brindlow: BRINDLOW_TRAY: no tray \"sideways\" (auto, sni, xembed, console); "
                                     "auto is used"}),
    [](const auto& info) { return *info.param.asked ? std::string(info.param.asked) : std::string("unset"); });

#ifdef BRINDLOW_HAVE_SNI
// A library loaded by name that is broken (here libdbus-1, an empty file where the loader looks
// first): one line names its package and what goes without it, and the program goes on.
TEST_F(BrindlowHost, ALibraryThatCannotBeLoadedIsSaidWithItsPackageAndTheProgramGoesOn) {
    fs::create_directories(scratch / "WINDOWS");
    fs::create_directories(scratch / "lib");
    std::ofstream(scratch / "lib" / "libdbus-1.so.3").flush();
    ProgramRun run = run_brindlow(scratch, "BRINDLOW_DRIVE_C='" + scratch.string() + "' BRINDLOW_WINDOWS='" +
                                               (scratch / "WINDOWS").string() + "' LD_LIBRARY_PATH='" +
                                               (scratch / "lib").string() +
                                               "' DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent BRINDLOW_TRAY=sni");
    EXPECT_EQ(run.exit_code, interrupted) << run.err;
    std::vector<std::string> lines = tray_lines(run.out);
    ASSERT_FALSE(lines.empty()) << run.out;
    EXPECT_EQ(lines[0].find("tray: picture ICON_2"), 0u) << run.out;
    std::vector<std::string> said = lines_of(run.err);
    ASSERT_EQ(said.size(), 3u) << run.err;
    EXPECT_EQ(said[0].find("brindlow: cannot load libdbus-1.so.3 ("), 0u) << run.err;
    EXPECT_NE(said[0].find("); install libdbus-1-3: the StatusNotifierItem tray is off"), std::string::npos) << run.err;
    EXPECT_EQ(said[1], "brindlow: BRINDLOW_TRAY=sni: libdbus-1.so.3 cannot be loaded; the console shows the icon");
    EXPECT_EQ(said[2].find("brindlow: no X display"), 0u) << run.err;
}
#endif

// The swap in use as the swap file, with the figures this machine's kernel gives at that moment
// (a machine without swap shows none in use).
TEST_F(BrindlowHost, ShowsTheSwapInUseOfThisMachine) {
    fs::create_directories(scratch / "WINDOWS");
    auto swap_now = [] {
        std::ifstream in("/proc/meminfo");
        std::string line;
        long long total = -1, free = -1;
        while (std::getline(in, line)) {
            std::sscanf(line.c_str(), "SwapTotal: %lld kB", &total);
            std::sscanf(line.c_str(), "SwapFree: %lld kB", &free);
        }
        return std::pair(total, free);
    };
    auto before = swap_now();
    ProgramRun run = run_brindlow(scratch, "BRINDLOW_SWAP=in-use BRINDLOW_WINDOWS='" + (scratch / "WINDOWS").string() + "'");
    auto after = swap_now();
    EXPECT_EQ(run.exit_code, interrupted) << run.err;
    std::vector<std::string> lines = tray_lines(run.out);
    ASSERT_FALSE(lines.empty()) << run.out << run.err;
    ASSERT_GE(before.first, 0);
    if (before != after) GTEST_SKIP() << "the swap in use moved during the run: " << lines[0];
    // Rounded as the program rounds: halves away from zero.
    double in_use = double(before.first - before.second) * 1024;
    double total = in_use + double(before.second) * 1024;
    char figures[64];
    std::snprintf(figures, sizeof figures, "%.1f MB (%.0f %%)", std::floor(in_use / 1048576 * 10 + 0.5) / 10,
                  total == 0 ? 0.0 : std::floor(in_use / total * 100 + 0.5));
    EXPECT_EQ(lines[0].substr(lines[0].find("tip ")), std::string("tip disk space used by swap file: ") + figures)
        << run.out;
    std::printf("this machine: SwapTotal %lld kB, SwapFree %lld kB: %s\n", before.first, before.second,
                lines[0].c_str());
}

// A Windows directory that was set, or the user's own that is there, and cannot be used ends the
// start before the desktop: one line that names it and why, and status 1.
TEST_F(BrindlowHost, AWindowsDirectoryThatCannotBeUsedEndsWithStatus1AndOneLine) {
    std::ofstream(scratch / "a-file") << "x";
    fs::create_directories(scratch / "home/.config");
    std::ofstream(scratch / "home/.config/brindlow") << "x";
    const std::string missing = (scratch / "missing").string(), a_file = (scratch / "a-file").string(),
                      home = (scratch / "home").string();
    struct Case {
        std::string env, args, said;
    } cases[] = {
        {"BRINDLOW_WINDOWS='" + missing + "'", "", "Windows directory " + missing + ": does not exist"},
        {"", "--windows /nonexistent", "Windows directory /nonexistent: does not exist"},
        {"BRINDLOW_WINDOWS='" + scratch.string() + "'", "--windows='" + missing + "'",
         "Windows directory " + missing + ": does not exist"},
        {"BRINDLOW_WINDOWS='" + a_file + "'", "", "Windows directory " + a_file + ": not a folder"},
        {"HOME='" + home + "'", "", "Windows directory " + home + "/.config/brindlow: not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env + " brindlow " + c.args);
        ProgramRun run = run_brindlow(scratch, "BRINDLOW_DRIVE_C='" + scratch.string() + "' " + c.env, c.args);
        EXPECT_EQ(run.exit_code, 1) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "brindlow: " + c.said + "\n");
    }
}

// The program locates nothing (PagingDrive present and empty, no swap file in the Windows
// directory) and ends at once as it does, with its own status and no word of its own.
TEST_F(BrindlowHost, AStartThatLocatesNothingEndsAsTheProgramEnds) {
    fs::create_directories(scratch / "WINDOWS");
    std::ofstream(scratch / "WINDOWS" / "system.ini") << "[386enh]\nPagingDrive=\n";
    ProgramRun run = run_brindlow(scratch, "BRINDLOW_DRIVE_C='" + scratch.string() + "' BRINDLOW_WINDOWS='" +
                                               (scratch / "WINDOWS").string() + "'");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find("tray"), std::string::npos) << run.err;
}

// A first run: nothing set and no Windows directory of the user's, so one held in memory shows
// the swap in use as its win386.swp, which one line says, and nothing appears in the home. The
// swap is the test's own: a meminfo file put over /proc/meminfo for the program alone (a mount
// namespace of its own, which needs root).
struct FirstRunCase {
    const char* what;
    long long total_kib, free_kib;
    const char* said;  // after "brindlow: no Windows directory is set and HOME/.config/brindlow does not exist"
    const char* tray;
};

void PrintTo(const FirstRunCase& c, std::ostream* os) { *os << c.what; }

class BrindlowHostFirstRun : public BrindlowHost, public ::testing::WithParamInterface<FirstRunCase> {};

TEST_P(BrindlowHostFirstRun, ShowsTheSwapInUseFromAWindowsDirectoryInMemory) {
    const FirstRunCase& c = GetParam();
    if (std::system("unshare -m true 2>/dev/null") != 0) GTEST_SKIP() << "a mount namespace of its own needs root";
    fs::path home = scratch / "home";
    fs::create_directories(home);
    std::ofstream(scratch / "meminfo") << "MemTotal:       16318252 kB\nSwapTotal:      " << c.total_kib
                                       << " kB\nSwapFree:       " << c.free_kib << " kB\n";
    fs::path err = scratch / "stderr.txt";
    std::string command = "env -i HOME='" + home.string() + "' unshare -m sh -c \"mount --bind '" +
                          (scratch / "meminfo").string() + "' /proc/meminfo && exec timeout -s INT 3 '" BRINDLOW_BINARY_DIR
                          "/launcher/brindlow'\" 2>'" + err.string() + "'; echo \"exit=$?\"";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    char chunk[512];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
    pclose(pipe);
    std::ifstream in(err);
    std::stringstream said;
    said << in.rdbuf();
    EXPECT_NE(out.find("exit=124"), std::string::npos) << out << said.str();
    std::vector<std::string> lines = lines_of(said.str());
    ASSERT_EQ(lines.size(), 2u) << said.str();
    EXPECT_EQ(lines[0], "brindlow: no Windows directory is set and " + home.string() + "/.config/brindlow does not exist" +
                            c.said);
    EXPECT_EQ(lines[1].find("brindlow: no X display"), 0u) << said.str();
    std::vector<std::string> tray = tray_lines(out.substr(0, out.find("exit=")));
    ASSERT_FALSE(tray.empty()) << out;
    EXPECT_EQ(tray[0], c.tray);
    EXPECT_TRUE(fs::is_empty(home)) << "something was written in the home";
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrindlowHostFirstRun,
    ::testing::Values(
        FirstRunCase{"WithSwap", 8 * 1024 * 1024, 7 * 1024 * 1024,
                     "; showing the swap in use (of 8192.0 MB) from a Windows directory held in memory",
                     "tray: picture ICON_4, tip disk space used by swap file: 1024.0 MB (13 %)"},
        FirstRunCase{"WithoutSwap", 0, 0,
                     ", and this machine has no swap; a Windows directory held in memory shows 0.0 MB (0 %)",
                     "tray: picture ICON_2, tip disk space used by swap file: 0.0 MB (0 %)"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(BrindlowHost, SwapFileMissingEverywhereShowsNothingUsed) {
    fs::create_directories(scratch / "WINDOWS");
    ProgramRun run = run_brindlow(scratch, "BRINDLOW_DRIVE_C='" + scratch.string() + "' BRINDLOW_WINDOWS='" +
                                        (scratch / "WINDOWS").string() + "'");
    EXPECT_EQ(run.exit_code, interrupted) << run.err;
    std::vector<std::string> lines = tray_lines(run.out);
    ASSERT_FALSE(lines.empty()) << run.out;
    EXPECT_EQ(lines[0].find("tray: picture ICON_2, tip disk space used by swap file: 0.0 MB (0 %)"), 0u) << run.out;
}

// The options reach the host's settings, each over its variable: here a Windows directory that
// is there over one that is not, the disk's traces asked for on the command line, and a display.
TEST_F(BrindlowHost, OptionsSetTheHostUpOverTheirVariables) {
    fs::create_directories(scratch / "WINDOWS");
    ProgramRun run = run_brindlow(scratch, "BRINDLOW_WINDOWS=/nonexistent BRINDLOW_DEBUG=tray DISPLAY=:59998",
                                  "--drive C='" + scratch.string() + "' --windows='" + (scratch / "WINDOWS").string() +
                                      "' --debug disk --tray console --display :59999");
    EXPECT_EQ(run.exit_code, interrupted) << run.err;
    std::vector<std::string> lines = tray_lines(run.out);
    ASSERT_FALSE(lines.empty()) << run.out << run.err;
    EXPECT_EQ(lines[0], "tray: picture ICON_2, tip disk space used by swap file: 0.0 MB (0 %)") << run.out;
    EXPECT_NE(run.err.find("brindlow: disk: Windows directory " + (scratch / "WINDOWS").string() + " is C:\\WINDOWS\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("brindlow: tray: "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("nonexistent"), std::string::npos) << run.err;
#ifdef BRINDLOW_HAVE_X11
    // No server listens on either display.
    EXPECT_NE(run.err.find("brindlow: no X display (cannot open display :59999)"), std::string::npos) << run.err;
#endif
}

// Once it has settled after its start, the program hands the pages of its code back to the kernel;
// the checks after that run from pages mapped again, and a change of the swap file still reaches the
// tray. Each wait ends at what it waits for; its bound, 20 s, is there for a program that never
// gets there.
TEST_F(BrindlowHost, ChecksGoOnAfterTheCodeOfTheStartIsHandedBack) {
    fs::path windows = scratch / "WINDOWS";
    fs::create_directories(windows);
    fs::path swap = windows / "win386.swp";
    std::ofstream(swap, std::ios::binary) << std::string(1024 * 1024, 's');
    fs::path out = scratch / "out.txt", err = scratch / "err.txt", status = scratch / "status.txt";
    std::string script =
        "wait_for() { for i in $(seq 400); do grep -q \"$1\" \"$2\" && return 0; sleep 0.05; done; return 1; }\n"
        "env -i BRINDLOW_DEBUG=memory BRINDLOW_DRIVE_C='" + scratch.string() + "' BRINDLOW_WINDOWS='" +
        windows.string() + "' '" BRINDLOW_BINARY_DIR "/launcher/brindlow' >'" + out.string() + "' 2>'" + err.string() +
        "' &\n"
        "pid=$!\n"
        "wait_for 'memory: ' '" + err.string() + "'\n"
        "head -c 2097152 /dev/zero >'" + swap.string() + "'\n"
        "wait_for '2\\.0 MB' '" + out.string() + "'\n"
        "kill -INT $pid; wait $pid; echo $? >'" + status.string() + "'\n";
    std::ofstream(scratch / "run.sh") << script;
    ASSERT_EQ(std::system(("sh '" + (scratch / "run.sh").string() + "'").c_str()), 0);
    auto text_of = [](const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    std::string said = text_of(err), shown = text_of(out);
    EXPECT_NE(said.find("brindlow: memory: the program's code handed back: "), std::string::npos) << said;
    std::vector<std::string> lines = tray_lines(shown);
    ASSERT_GE(lines.size(), 3u) << shown;
    EXPECT_EQ(lines.front().find("tray: picture ICON_"), 0u) << shown;
    EXPECT_NE(lines.front().find("tip disk space used by swap file: 1.0 MB ("), std::string::npos) << shown;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("tip disk space used by swap file: 2.0 MB (") != std::string::npos;
    })) << shown;
    EXPECT_EQ(lines.back(), "tray: icon removed") << shown;
    EXPECT_EQ(text_of(status), "0\n") << said;
}

}  // namespace
