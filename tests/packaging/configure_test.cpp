// Configuring on a machine that lacks a library: the build stops and names the Debian packages to install, and the console-only program is there for those who ask for it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/packaging/Shell.h"

namespace fs = std::filesystem;

namespace {

using packaging_test::Output;
using packaging_test::shell;

// CMake folds its messages at 80 columns: the words, one space apart.
std::string unfolded(const std::string& text) {
    std::istringstream in(text);
    std::string word, out;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

TEST(Configure, AMissingLibraryStopsItAndNamesItsDebianPackages) {
    struct Case {
        std::string without;  // pkg-config files left out: a regular expression over their names
        std::string options;
        int status;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"^(xcb|xkbcommon)", "", 1,
         {"install the Debian packages libxcb1-dev libxcb-util-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev",
          "-DBRINDLOW_X11=OFF"}},
        {"^(xcb|xkbcommon)", "-DBRINDLOW_X11=OFF", 0, {}},
        {"^xcb-util", "", 1, {"xcb-util", "libxcb-util-dev"}},
        {"^freetype2", "", 1, {"install the Debian packages libfreetype-dev"}},
        {"^fontconfig", "", 1, {"install the Debian packages libfontconfig-dev"}},
    };
    const fs::path scratch = packaging_test::fresh_scratch("configure");
    std::string search = shell("pkg-config --variable pc_path pkg-config").text;
    for (const Case& c : cases) {
        SCOPED_TRACE("without " + c.without + " " + c.options);
        // The folder stays this run's; what the case before left in it goes.
        for (const auto& e : fs::directory_iterator(scratch)) fs::remove_all(e.path());
        fs::path pc = scratch / "pkgconfig";
        fs::create_directories(pc);
        // This machine's pkg-config files but the ones left out.
        std::istringstream dirs(search);
        std::regex left_out(c.without);
        for (std::string dir; std::getline(dirs, dir, ':');) {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(dir, ec))
                if (e.path().extension() == ".pc" && !std::regex_search(e.path().filename().string(), left_out) &&
                    !fs::exists(pc / e.path().filename()))
                    fs::copy_file(e.path(), pc / e.path().filename());
        }
        Output out = shell("PKG_CONFIG_LIBDIR='" + pc.string() + "' PKG_CONFIG_PATH= '" BRINDLOW_CMAKE "' -S '" BRINDLOW_SOURCE_DIR
                           "' -B '" + (scratch / "build").string() + "' -DBRINDLOW_TESTS=OFF -DBRINDLOW_BENCH=OFF " + c.options);
        EXPECT_EQ(out.status, c.status) << out.text;
        std::string said = unfolded(out.text);
        for (const std::string& s : c.says) EXPECT_NE(said.find(s), std::string::npos) << s << " in\n" << out.text;
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

}  // namespace
