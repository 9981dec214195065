// What `cmake --install` puts on a machine: every file in its place, icons of the sizes they are named for, files the desktop's own checkers accept, a manual page in step with --help.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "system/drivers/headless/HeadlessMachine.h"
#include "system/win16/UserIcons.h"
#include "tests/packaging/Shell.h"

namespace fs = std::filesystem;

namespace {

using packaging_test::fresh_scratch;
using packaging_test::Output;
using packaging_test::shell;

bool have_tool(const std::string& tool) { return shell("command -v " + tool + " >/dev/null").status == 0; }

const std::vector<int> IconSizes{16, 22, 24, 32, 48, 64, 128};

// A PNG as 0xAARRGGBB, rows top-down; width 0 when it cannot be read.
struct Png {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

Png read_png(const fs::path& file) {
    Png out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return out;
    image.format = PNG_FORMAT_BGRA;  // in memory: B, G, R, A, so one little-endian 0xAARRGGBB word
    std::vector<std::uint32_t> pixels(std::size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return out;
    out.width = int(image.width);
    out.height = int(image.height);
    out.argb = std::move(pixels);
    return out;
}

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = fresh_scratch("install");
        prefix_ = scratch_ / "usr";
        Output install = shell("'" BRINDLOW_CMAKE "' --install '" BRINDLOW_BINARY_DIR "' --prefix '" + prefix_.string() + "'");
        ASSERT_EQ(install.status, 0) << install.text;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }

    fs::path scratch_, prefix_;
};

TEST_F(Installed, EveryFileIsInItsPlace) {
    const char* const files[] = {
        "bin/brindlow",
        "share/man/man1/brindlow.1.gz",
        "share/applications/brindlow.desktop",
        "share/metainfo/org.brindlow.Brindlow.metainfo.xml",
        "share/brindlow/autostart/brindlow-autostart.desktop",
        "share/doc/brindlow/README.autostart",
        "share/doc/brindlow/LICENSE",
        "share/doc/brindlow/OwnStrikes-OFL.txt",
    };
    for (const char* f : files) EXPECT_TRUE(fs::is_regular_file(prefix_ / f)) << f;
    for (int size : IconSizes) {
        std::string n = std::to_string(size);
        EXPECT_TRUE(fs::is_regular_file(prefix_ / "share/icons/hicolor" / (n + "x" + n) / "apps/brindlow.png")) << n;
    }
    // The autostart entry is the user's choice: nothing is installed where sessions look for one.
    EXPECT_FALSE(fs::exists(scratch_ / "etc"));
    EXPECT_EQ(access((prefix_ / "bin/brindlow").c_str(), X_OK), 0);
}

// Each icon is as large as its folder says, and shows MAINICON: at 32 its pixels, at 64 and 128
// each of them as a square of 2 or 4; below 32 the disc is there with a transparent surround.
TEST_F(Installed, IconsAreMainIconAtTheSizeTheirFolderNames) {
    win16::IconImage main;
    {
        headless::HeadlessMachine machine;
        main = win16::icon_image(LoadIcon(HINSTANCE{}, "MAINICON"));
    }
    ASSERT_EQ(main.width, 32);
    for (int size : IconSizes) {
        SCOPED_TRACE(size);
        std::string n = std::to_string(size);
        Png png = read_png(prefix_ / "share/icons/hicolor" / (n + "x" + n) / "apps/brindlow.png");
        ASSERT_EQ(png.width, size);
        ASSERT_EQ(png.height, size);
        auto at = [&](int x, int y) { return png.argb[std::size_t(y) * std::size_t(size) + std::size_t(x)]; };
        if (size % 32 == 0) {
            int f = size / 32, wrong = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    std::uint32_t want = main.at(x / f, y / f);
                    wrong += (want >> 24) == 0 ? (at(x, y) >> 24) != 0 : at(x, y) != want;
                }
            EXPECT_EQ(wrong, 0);
        } else {
            EXPECT_EQ(at(0, 0) >> 24, 0u) << "the corner is transparent";
            EXPECT_EQ(at(size / 2, size / 2) >> 24, 255u) << "the middle of the disc is opaque";
        }
    }
}

TEST_F(Installed, TheDesktopsCheckersAcceptTheFiles) {
    for (const char* tool : {"appstreamcli", "desktop-file-validate"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
    Output meta = shell("appstreamcli validate --no-net '" + (prefix_ / "share/metainfo/org.brindlow.Brindlow.metainfo.xml").string() + "'");
    EXPECT_EQ(meta.status, 0) << meta.text;
    for (const char* entry : {"share/applications/brindlow.desktop", "share/brindlow/autostart/brindlow-autostart.desktop"}) {
        Output desktop = shell("desktop-file-validate '" + (prefix_ / entry).string() + "'");
        EXPECT_EQ(desktop.status, 0) << entry << ": " << desktop.text;
        EXPECT_EQ(desktop.text, "") << entry;
    }
}

// The manual page names every setting and option --help names, and its version is the program's.
TEST_F(Installed, ManualPageNamesWhatHelpNames) {
    Output page = shell("gzip -dc '" + (prefix_ / "share/man/man1/brindlow.1.gz").string() + "'");
    ASSERT_EQ(page.status, 0) << page.text;
    Output help = shell("'" + (prefix_ / "bin/brindlow").string() + "' --help");
    ASSERT_EQ(help.status, 0) << help.text;
    static const std::regex setting(R"(\bBRINDLOW_[A-Z_]+)");
    std::set<std::string> named;
    for (auto it = std::sregex_iterator(help.text.begin(), help.text.end(), setting); it != std::sregex_iterator(); ++it)
        named.insert(it->str());
    EXPECT_GE(named.size(), 5u) << help.text;
    for (const std::string& name : named) EXPECT_NE(page.text.find(name), std::string::npos) << name;
    // Each option too, its hyphens escaped as roff wants them.
    static const std::regex option(R"((^|[ ,])(--[a-z]+|-[a-zA-Z])\b)");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(help.text.begin(), help.text.end(), option); it != std::sregex_iterator(); ++it)
        options.insert((*it)[2].str());
    EXPECT_GE(options.size(), 8u) << help.text;
    for (std::string name : options) {
        std::string roff;
        for (char c : name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(page.text.find(roff), std::string::npos) << name << " as " << roff;
    }
    for (const char* also : {"DISPLAY", "/proc/meminfo", "PagingDrive", "writes nothing", "past 2 GiB"})
        EXPECT_NE(page.text.find(also), std::string::npos) << also;
    EXPECT_NE(page.text.find(".TH BRINDLOW 1 "), std::string::npos);
    EXPECT_NE(page.text.find("\"brindlow " BRINDLOW_VERSION "\""), std::string::npos);
}

}  // namespace
