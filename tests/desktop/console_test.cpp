// brindlow with a display that cannot be reached, or one whose screen cannot show its colours: one line on standard error, then the tray's changes on standard output with the time of day.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "tests/desktop/Running.h"
#ifdef BRINDLOW_HAVE_X11
#include "tests/drivers/x11/Desktop.h"
#endif

namespace {

using namespace desktop;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The tray's lines without their time; the time is checked for the console's form, HH:MM:SS.
std::vector<std::string> tray_lines(const std::string& out) {
    static const std::regex timed(R"(([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9] (.*))");
    std::vector<std::string> lines;
    for (const std::string& l : lines_of(out)) {
        std::smatch m;
        lines.push_back(std::regex_match(l, m, timed) ? m[2].str() : "(no time of day) " + l);
    }
    return lines;
}

TEST(desktop, ADisplayThatCannotBeReachedGivesTheConsolesTrayLines) {
    if (access(BrindlowExe, X_OK) != 0) GTEST_SKIP() << BrindlowExe << " is not built";
    fs::path scratch = fresh_scratch("console");
    {
        SwapDisk disk(scratch);
        if (!disk.ready()) GTEST_SKIP() << "mounting a tmpfs needs root";
        // 8 MiB watched and 4 MiB elsewhere on the 32 MiB drive: 8 / 28 is 28.6 %. Renaming the 4 MiB
        // file over the swap file then frees the 8 MiB at once: 4 / 32 is 12.5 %, with no share
        // between the two for a check to catch halfway.
        ASSERT_TRUE(disk.set_swap_size(8u << 20));
        std::ofstream(disk.drive_c() / "next.swp", std::ios::binary) << std::string(4u << 20, 'n');
        ASSERT_EQ(fs::space(disk.drive_c()).available, 20u << 20);

        Brindlow program;
        program.start({{"DISPLAY", unreachable_display()},
                       {"BRINDLOW_DRIVE_C", disk.drive_c().string()},
                       {"BRINDLOW_WINDOWS", disk.windows().string()}},
                      scratch);
        const std::string first = "tray: picture ICON_7, tip disk space used by swap file: 8.0 MB (29 %)";
        auto has = [&](const std::string& line) {
            std::vector<std::string> l = tray_lines(program.out());
            return std::find(l.begin(), l.end(), line) != l.end();
        };
        ASSERT_TRUE(poll_until([&] { return has(first); }, 10000)) << program.out() << program.err();
        fs::rename(disk.drive_c() / "next.swp", disk.windows() / "win386.swp");
        // The tip is sent with the picture the icon still has; the new picture follows a check later.
        EXPECT_TRUE(poll_until([&] { return has("tray: picture ICON_4"); }, 10000)) << program.out();
        // SIGTERM ends it as E&xit does: status 0, the icon taken away.
        program.signal(SIGTERM);
        std::optional<int> st = program.ended(5000);
        EXPECT_TRUE(exited_with(st, 0)) << describe_status(st);

        EXPECT_EQ(tray_lines(program.out()),
                  (std::vector<std::string>{first, "tray: tip disk space used by swap file: 4.0 MB (13 %)",
                                            "tray: picture ICON_4", "tray: icon removed"}));
        std::vector<std::string> err = lines_of(program.err());
        ASSERT_EQ(err.size(), 1u) << program.err();
        EXPECT_EQ(err[0].rfind("brindlow: no X display (", 0), 0u) << err[0];
        EXPECT_NE(err[0].find("); the tray icon is shown on standard output"), std::string::npos) << err[0];
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

#ifdef BRINDLOW_HAVE_X11

// An 8-bit screen has only palette visuals and a 3-3-2 TrueColor one, which cannot tell the
// sixteen colours of the icons apart: the program says so once and uses the console, and puts
// no window on that screen.
TEST(desktop, AnEightBitScreenIsSaidOnceAndTheConsolesTrayIsUsed) {
    if (access(BrindlowExe, X_OK) != 0) GTEST_SKIP() << BrindlowExe << " is not built";
    XServer server("1024x768x8");
    if (!server.ok()) GTEST_SKIP() << "Xvfb is not available";
    fs::path scratch = fresh_scratch("eightbit");
    {
        SwapDisk disk(scratch);
        if (!disk.ready()) GTEST_SKIP() << "mounting a tmpfs needs root";
        ASSERT_TRUE(disk.set_swap_size(8u << 20));
        Brindlow program;
        program.start({{"DISPLAY", server.name()},
                       {"BRINDLOW_DRIVE_C", disk.drive_c().string()},
                       {"BRINDLOW_WINDOWS", disk.windows().string()}},
                      scratch);
        const std::string first = "tray: picture ICON_6, tip disk space used by swap file: 8.0 MB (25 %)";
        auto has_first = [&] {
            std::vector<std::string> l = tray_lines(program.out());
            return std::find(l.begin(), l.end(), first) != l.end();
        };
        ASSERT_TRUE(poll_until(has_first, 10000)) << program.out() << program.err();
        Look look(server.name());
        auto tree = own(xcb_query_tree_reply(look.c(), xcb_query_tree(look.c(), look.root()), nullptr));
        ASSERT_TRUE(tree);
        EXPECT_EQ(xcb_query_tree_children_length(tree.get()), 0) << "a window was put on the 8-bit screen";
        program.signal(SIGTERM);
        program.ended(5000);
        std::vector<std::string> err = lines_of(program.err());
        ASSERT_EQ(err.size(), 1u) << program.err();
        EXPECT_EQ(err[0], "brindlow: the X display " + server.name() +
                              " has no TrueColor or DirectColor visual of 15 bits or more (its screen has depth 8); "
                              "the tray icon is shown on standard output");
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

#endif

}  // namespace
