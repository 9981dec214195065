// brindlow writes nothing: every file call of a run under strace, on the desktop, on the console, at a first run and with a user font folder fontconfig has no cache for, opens for reading only and changes no name.
#ifdef BRINDLOW_HAVE_X11

#include <regex>

#include "tests/desktop/HostSession.h"

namespace {

using namespace desktop;

// Every call that could make, change or remove a file or a name.
const char* const Traced =
    "trace=open,openat,openat2,creat,truncate,rename,renameat,renameat2,unlink,unlinkat,link,linkat,"
    "symlink,symlinkat,mkdir,mkdirat,rmdir,mknod,mknodat";

// The calls of the log that write: an open for writing, creating or truncating, or any other
// traced call at all.
std::vector<std::string> writing_calls(const std::string& log) {
    static const std::regex open_call(R"(\bopen(at2?)?\()");
    static const std::regex writing_flag(R"(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND|O_TMPFILE)");
    static const std::regex other_call(R"(\b(creat|truncate|rename|renameat2?|unlink|unlinkat|link|linkat|symlink|symlinkat|mkdir|mkdirat|rmdir|mknod|mknodat)\()");
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, open_call) ? std::regex_search(line, writing_flag) : std::regex_search(line, other_call))
            out.push_back(line);
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// The run itself needs no known share, so no tmpfs and no root: a plain folder in the temporary directory.
class Strace : public HostSession {
protected:
    Strace() : HostSession(false) {}
    void SetUp() override {
        if (!have_tool("strace")) GTEST_SKIP() << "strace is not installed";
        HostSession::SetUp();
    }
    std::vector<std::string> under_strace() {
        return {"strace", "-f", "-qq", "-o", (scratch_ / "strace.log").string(), "-e", Traced};
    }
    std::string log() { return read_text(scratch_ / "strace.log"); }

    // On the console, on the test's drive; extra is laid over the test's own environment.
    void start_on_console(Brindlow::Env extra = {}) {
        Brindlow::Env env{{"DISPLAY", unreachable_display()},
                          {"BRINDLOW_DRIVE_C", disk_->drive_c().string()},
                          {"BRINDLOW_WINDOWS", disk_->windows().string()}};
        env.insert(env.end(), extra.begin(), extra.end());
        // An earlier run's output is not taken for this one's while the child starts.
        for (const char* f : {"stdout.txt", "strace.log"}) fs::remove(scratch_ / f);
        program_.start(env, scratch_, under_strace());
    }
    // On the console with home as the user's home and every XDG folder in it, until the first
    // check has shown its picture; then the end.
    void run_on_console_at_home(const fs::path& home) {
        start_on_console({{"HOME", home.string()},
                          {"XDG_CACHE_HOME", (home / ".cache").string()},
                          {"XDG_DATA_HOME", (home / ".local/share").string()},
                          {"XDG_CONFIG_HOME", (home / ".config").string()}});
        ASSERT_TRUE(poll_until([&] { return program_.out().find("tray: picture ICON_") != std::string::npos; }, 20000))
            << program_.err();
        end_traced_program();
    }
    // The program, not strace, gets the signal: strace's only child.
    void end_traced_program() {
        std::string children = read_text("/proc/" + std::to_string(program_.pid()) + "/task/" +
                                         std::to_string(program_.pid()) + "/children");
        pid_t traced = pid_t(std::atoi(children.c_str()));
        ASSERT_GT(traced, 0) << "strace has no child";
        kill(traced, SIGTERM);
        EXPECT_TRUE(program_.ended(10000)) << "still running after SIGTERM";
    }
};

TEST_P(Strace, OnTheDesktopNothingIsOpenedForWriting) {
    start_host(GetParam());
    ASSERT_TRUE(host_up());
    ASSERT_TRUE(disk_->set_swap_size(1u << 20));
    start_program(under_strace());
    xcb_window_t icon = wait_docked(20000);
    ASSERT_NE(icon, 0u) << "no icon under strace: " << program_.err();
    // The window with its fonts, the menu, then the end by a double click.
    centre_click(icon, "click 1");
    EXPECT_TRUE(poll_until([&] { return info_window() != 0; }, 5000));
    Menu m = open_menu(icon);
    EXPECT_NE(m.window, 0u);
    xdotool("key Escape");
    EXPECT_TRUE(poll_until([&] { return find_top(window_type("POPUP_MENU")) == 0; }, 5000)) << "the menu stays";
    xcb_window_t parent = look_->parent(icon);
    centre_click(icon, "click --repeat 2 --delay 80 1");
    expect_ended(icon, parent);
    std::string calls = log();
    // The log is real: the program read its font.
    EXPECT_NE(calls.find(".ttf\""), std::string::npos) << "strace saw no font being read:\n" << calls.substr(0, 2000);
    std::vector<std::string> writes = writing_calls(calls);
    EXPECT_TRUE(writes.empty()) << "calls that write:\n" << joined(writes);
}

TEST_P(Strace, OnTheConsoleNothingIsOpenedForWriting) {
    ASSERT_TRUE(disk_->set_swap_size(1u << 20));
    start_on_console();
    // A few checks and a change of size, then the terminal's end.
    ASSERT_TRUE(poll_until([&] { return program_.out().find("tray: picture ICON_") != std::string::npos; }, 20000))
        << program_.err();
    ASSERT_TRUE(disk_->set_swap_size(2u << 20));
    EXPECT_TRUE(poll_until([&] { return program_.out().find("swap file: 2.0 MB") != std::string::npos; }, 20000))
        << program_.out();
    end_traced_program();
    std::vector<std::string> writes = writing_calls(log());
    EXPECT_TRUE(writes.empty()) << "calls that write:\n" << joined(writes);
}

// A first run: nothing set and no Windows directory in the home, so the host holds one in
// memory, whose win386.swp is the swap in use; not a file or folder of it appears anywhere.
TEST_P(Strace, AFirstRunHoldsItsWindowsDirectoryInMemoryAndWritesNothing) {
    fs::path home = scratch_ / "home";
    fs::create_directories(home);
    start_on_console({{"BRINDLOW_WINDOWS", ""}, {"BRINDLOW_DRIVE_C", ""}, {"HOME", home.string()},
                      {"XDG_CONFIG_HOME", ""}, {"XDG_CACHE_HOME", (home / ".cache").string()},
                      {"XDG_DATA_HOME", (home / ".local/share").string()}});
    ASSERT_TRUE(poll_until([&] { return program_.out().find("tray: picture ICON_") != std::string::npos; }, 20000))
        << program_.err();
    end_traced_program();
    EXPECT_NE(program_.err().find("brindlow: no Windows directory is set and " + home.string() +
                                  "/.config/brindlow does not exist"),
              std::string::npos)
        << program_.err();
    std::string calls = log();
    // The log is real: the program read the swap in use.
    EXPECT_NE(calls.find("\"/proc/meminfo\""), std::string::npos) << calls.substr(0, 2000);
    std::vector<std::string> writes = writing_calls(calls);
    EXPECT_TRUE(writes.empty()) << "calls that write:\n" << joined(writes);
    EXPECT_TRUE(fs::is_empty(home));
}

// fontconfig left to itself scans a font folder that has no cache yet and writes the cache it
// made: into ~/.cache/fontconfig, or for root into /var/cache/fontconfig.
TEST_P(Strace, UserFontFolderWithoutACacheIsReadAndNothingIsWritten) {
    // Another family than the one the program looks for, from the package that brings that one.
    const char* const font = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
    if (!fs::exists(font)) GTEST_SKIP() << font << " is not installed (fonts-liberation2)";
    ASSERT_TRUE(disk_->set_swap_size(1u << 20));
    for (const char* folder : {".fonts", ".local/share/fonts"}) {
        SCOPED_TRACE(folder);
        fs::path home = scratch_ / "home";
        fs::remove_all(home);
        fs::create_directories(home / folder);
        // A copy: a folder of its own that no cache anywhere has seen.
        fs::copy_file(font, home / folder / "UserSerif.ttf");
        ASSERT_NO_FATAL_FAILURE(run_on_console_at_home(home));
        std::string calls = log();
        EXPECT_NE(calls.find((home / folder / "UserSerif.ttf").string() + "\""), std::string::npos)
            << "the user's font was not read:\n" << calls.substr(0, 3000);
        std::vector<std::string> writes = writing_calls(calls);
        EXPECT_TRUE(writes.empty()) << "calls that write:\n" << joined(writes);
        EXPECT_FALSE(fs::exists(home / ".cache"));
    }
}

// The X server's bitmap fonts and Type 1 fonts fill folders that a new machine may have no cache
// for yet (X11's misc folder holds hundreds of files); read face by face at every start, they
// once took seconds. None of them can be the outline face a form is drawn with.
TEST_P(Strace, BitmapAndType1FontsOfAFolderWithoutACacheAreNotOpened) {
    const char* const outline = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
    ASSERT_TRUE(fs::exists(outline)) << outline << " is not installed (fonts-liberation2)";
    ASSERT_TRUE(disk_->set_swap_size(1u << 20));
    fs::path home = scratch_ / "home", folder = home / ".fonts";
    fs::create_directories(folder);
    fs::copy_file(outline, folder / "UserSerif.ttf");
    // What the folder holds besides only has to look like such fonts by name: it is never opened.
    const std::vector<std::string> others = {"6x13.pcf.gz", "Fixed.PCF", "courier.bdf", "C059-Roman.pfb",
                                             "NimbusSans.t1", "fonts.dir", "README"};
    for (const std::string& name : others) std::ofstream(folder / name) << "not a font\n";
    ASSERT_NO_FATAL_FAILURE(run_on_console_at_home(home));
    std::string calls = log();
    EXPECT_NE(calls.find((folder / "UserSerif.ttf").string() + "\""), std::string::npos)
        << "the folder's outline font was not read:\n" << calls.substr(0, 3000);
    for (const std::string& name : others)
        EXPECT_EQ(calls.find((folder / name).string() + "\""), std::string::npos) << name << " was opened";
}

INSTANTIATE_TEST_SUITE_P(desktop, Strace,
                         ::testing::Values(HostSpec{"trayer", "trayer",
                                                    {"--edge", "bottom", "--align", "left", "--widthtype", "request"}}),
                         [](const ::testing::TestParamInfo<HostSpec>& info) { return info.param.name; });

}  // namespace

#else

#include <gtest/gtest.h>

TEST(StraceWrites, NeedsTheX11Driver) { GTEST_SKIP() << "built without the X11 driver"; }

#endif
