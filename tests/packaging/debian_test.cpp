// The Debian source package as dpkg-buildpackage makes it from a copy of this source: its binary package's dependencies and files, the hardening of the program Debian's flags built, and lintian's verdict.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/packaging/Shell.h"

namespace fs = std::filesystem;

namespace {

using packaging_test::fresh_scratch;
using packaging_test::Output;
using packaging_test::shell;

bool have_tool(const std::string& tool) { return shell("command -v " + tool + " >/dev/null").status == 0; }

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// The names of a dependency field, without versions or alternatives' bars.
std::set<std::string> package_names(const std::string& field) {
    std::set<std::string> names;
    static const std::regex package(R"((?:^|,|\|)\s*([a-z0-9][a-z0-9+.-]+))");
    for (auto it = std::sregex_iterator(field.begin(), field.end(), package); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1].str());
    return names;
}

// The source tree as a source package holds it: what .gitignore leaves out at the top (the build
// folders, dh's among them, and .git) stays behind.
void copy_source(const fs::path& from, const fs::path& to) {
    static const std::regex left_behind(R"(^(\.git|build.*|obj-.*|out)$)");
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from)) {
        if (std::regex_match(e.path().filename().string(), left_behind)) continue;
        fs::copy(e.path(), to / e.path().filename(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
}

// The end of a long log, where a failed build says why.
std::string last_lines(const std::string& text, int count = 60) {
    std::size_t at = text.size();
    for (int n = 0; n <= count && at != std::string::npos && at > 0; ++n) at = text.rfind('\n', at - 1);
    return at == std::string::npos ? text : text.substr(at + 1);
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every library package the configure step names when a library is missing is a build
// dependency, and so is the face the build renders its glyph table from: a package build on a
// clean machine would otherwise stop, or make a program without the table.
TEST(DebianSource, BuildDependsOnWhatTheConfigureStepAsksFor) {
    std::string cmake = read_text(fs::path(BRINDLOW_SOURCE_DIR) / "CMakeLists.txt");
    std::set<std::string> asked{"fonts-liberation2"};
    static const std::regex packages(R"(PACKAGES((?:\s+[a-z0-9][a-z0-9+.-]*-dev)+))");
    for (auto it = std::sregex_iterator(cmake.begin(), cmake.end(), packages); it != std::sregex_iterator(); ++it) {
        std::istringstream names((*it)[1].str());
        for (std::string name; names >> name;) asked.insert(name);
    }
    EXPECT_GE(asked.size(), 10u);
    std::string control = read_text(fs::path(BRINDLOW_SOURCE_DIR) / "debian/control");
    std::smatch field;
    ASSERT_TRUE(std::regex_search(control, field, std::regex(R"(\nBuild-Depends:((?:[^\n]*\n[ \t])*[^\n]*))")));
    std::set<std::string> build_depends = package_names(field[1].str());
    for (const std::string& name : asked) EXPECT_TRUE(build_depends.count(name)) << name << " is not in Build-Depends";
}

#ifndef BRINDLOW_SANITIZED
// One build, source and binary, as a user or a build daemon makes it, shared by the tests below (the
// program runs as one test: tests/CMakeLists.txt). Its own tests are left out
// (DEB_BUILD_OPTIONS=nocheck: the standalone ones run in this suite already), which keeps it to
// 40 s on six cores of an idle machine, about 100 s beside the rest of the suite. The package
// build does not use this build tree, so the sanitizers' tree does not make it again.
class DebianPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* tool : {"dpkg-buildpackage", "dh", "lintian", "hardening-check"})
            if (!have_tool(tool)) {
                missing_ = tool;
                return;
            }
        scratch_ = fresh_scratch("deb");
        fs::path source = scratch_ / ("brindlow-" BRINDLOW_VERSION);
        copy_source(BRINDLOW_SOURCE_DIR, source);
        // Folders a checkout's own builds leave, which the source package leaves out.
        for (const char* left : {"build-left", "obj-left"}) {
            fs::create_directories(source / left);
            std::ofstream(source / left / "CMakeCache.txt") << "\n";
        }
        made_ = shell("cd '" + source.string() + "' && DEB_BUILD_OPTIONS='nocheck parallel=6' dpkg-buildpackage -us -uc");
        arch_ = trimmed(shell("dpkg --print-architecture").text);
        root_ = scratch_ / "root";
        extracted_ = shell("dpkg-deb -x '" + deb().string() + "' '" + root_.string() + "'");
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (!scratch_.empty()) fs::remove_all(scratch_, ec);
    }
    void SetUp() override {
        if (!missing_.empty()) GTEST_SKIP() << missing_ << " is not installed (scripts/setup.sh installs it)";
        ASSERT_EQ(made_.status, 0) << last_lines(made_.text);
        ASSERT_EQ(extracted_.status, 0) << extracted_.text;
    }

    static fs::path deb() { return scratch_ / ("brindlow_" BRINDLOW_VERSION "_" + arch_ + ".deb"); }
    static std::string field(const std::string& name) {
        return trimmed(shell("dpkg-deb -f '" + deb().string() + "' " + name).text);
    }

    static inline std::string missing_;
    static inline fs::path scratch_, root_;
    static inline Output made_, extracted_;
    static inline std::string arch_;
};

// Debian's flags (the fortified calls' checks among them) find nothing to warn of in the program.
TEST_F(DebianPackage, BuildsWithoutAWarning) {
    static const std::regex compiler_warning(R"(:[0-9]+:[0-9]+: warning: )");
    std::istringstream log(made_.text);
    for (std::string line; std::getline(log, line);)
        if (line.find(": warning: ") != std::string::npos && std::regex_search(line, compiler_warning))
            ADD_FAILURE() << line;
}

TEST_F(DebianPackage, MakesTheSourceTheProgramAndItsDebugSymbols) {
    const std::string made[] = {"brindlow_" BRINDLOW_VERSION ".dsc", "brindlow_" BRINDLOW_VERSION ".tar.xz",
                                "brindlow_" BRINDLOW_VERSION "_" + arch_ + ".deb",
                                "brindlow-dbgsym_" BRINDLOW_VERSION "_" + arch_ + ".deb",
                                "brindlow_" BRINDLOW_VERSION "_" + arch_ + ".changes"};
    for (const std::string& f : made) EXPECT_TRUE(fs::is_regular_file(scratch_ / f)) << f << " was not made";
    // The build folders of a checkout are not in the source.
    Output listed = shell("tar -tJf '" + (scratch_ / ("brindlow_" BRINDLOW_VERSION ".tar.xz")).string() + "'");
    ASSERT_EQ(listed.status, 0) << listed.text;
    for (const char* f : {"brindlow-" BRINDLOW_VERSION "/debian/rules\n", "brindlow-" BRINDLOW_VERSION "/LICENSE\n",
                          "brindlow-" BRINDLOW_VERSION "/CMakeLists.txt\n"})
        EXPECT_NE(listed.text.find(f), std::string::npos) << f;
    EXPECT_EQ(listed.text.find("/build-left/"), std::string::npos) << listed.text;
    EXPECT_EQ(listed.text.find("/obj-left/"), std::string::npos) << listed.text;
}

// What dpkg-shlibdeps found the program linked against (the C++ run time among them, linked as
// Debian links it) and what it loads by name: those it cannot draw its text without are
// dependencies, those it does without (the user's own fonts, a StatusNotifierItem host's bus, the
// keys of its dialogs) recommendations.
TEST_F(DebianPackage, DependsOnWhatTheProgramLinksAndLoads) {
    std::string depends = field("Depends");
    std::set<std::string> required = package_names(depends);
    for (const char* want : {"libc6", "libstdc++6", "libgcc-s1", "libxcb1", "libfreetype6", "fonts-liberation2"})
        EXPECT_TRUE(required.count(want)) << want << " is not in Depends: " << depends;
    std::string recommends = field("Recommends");
    std::set<std::string> recommended = package_names(recommends);
    for (const char* want : {"libfontconfig1", "libdbus-1-3", "libxkbcommon0", "libxkbcommon-x11-0", "libxcb-xkb1"})
        EXPECT_TRUE(recommended.count(want)) << want << " is not in Recommends: " << recommends;
    Output needed = shell("readelf -d '" + (root_ / "usr/bin/brindlow").string() + "'");
    EXPECT_NE(needed.text.find("[libstdc++.so.6]"), std::string::npos) << needed.text;
}

TEST_F(DebianPackage, HoldsEveryFileInItsPlace) {
    for (const char* f : {"usr/bin/brindlow", "usr/share/man/man1/brindlow.1.gz", "usr/share/applications/brindlow.desktop",
                          "usr/share/metainfo/org.brindlow.Brindlow.metainfo.xml", "usr/share/icons/hicolor/128x128/apps/brindlow.png",
                          "usr/share/brindlow/autostart/brindlow-autostart.desktop", "usr/share/doc/brindlow/copyright",
                          "usr/share/doc/brindlow/changelog.gz"})
        EXPECT_TRUE(fs::is_regular_file(root_ / f)) << f;
    // The copyright file is the machine-readable one, with both licences.
    std::string copyright = read_text(root_ / "usr/share/doc/brindlow/copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", 0), 0u);
    EXPECT_NE(copyright.find("\nLicense: Expat\n"), std::string::npos);
    EXPECT_NE(copyright.find("\nLicense: OFL-1.1\n"), std::string::npos);
    // The release the AppStream data names is the package's, of the changelog's date.
    std::string meta = read_text(root_ / "usr/share/metainfo/org.brindlow.Brindlow.metainfo.xml");
    std::smatch release;
    ASSERT_TRUE(std::regex_search(meta, release, std::regex(R"re(<release version="([^"]+)" date="([^"]+)")re"))) << meta;
    EXPECT_EQ(release[1].str(), field("Version"));
    std::string dated = trimmed(shell("date -u -d \"$(dpkg-parsechangelog -l '" BRINDLOW_SOURCE_DIR "/debian/changelog' -S Date)\" +%F").text);
    EXPECT_EQ(release[2].str(), dated);
}

// Debian's flags reached every step of the program's own link: fortified calls, the stack
// protector, a position-independent executable, read-only relocations bound at start. Debian 12's
// flags have no control-flow protection (dpkg-buildflags adds it from dpkg 1.22), which the
// checker would otherwise ask for of every program built with them.
TEST_F(DebianPackage, TheProgramIsHardened) {
    Output check = shell("hardening-check --nocfprotection '" + (root_ / "usr/bin/brindlow").string() + "'");
    EXPECT_EQ(check.status, 0) << check.text;
    for (const char* line : {"Position Independent Executable: yes", "Stack protected: yes", "Fortify Source functions: yes",
                             "Read-only relocations: yes", "Immediate binding: yes"})
        EXPECT_NE(check.text.find(line), std::string::npos) << line << " in\n" << check.text;
}

// lintian at its most particular over the source, the program and its debug symbols: no error, no
// warning. What it says only for information stays in the test's record.
TEST_F(DebianPackage, LintianFindsNoErrorOrWarning) {
    fs::path changes = scratch_ / ("brindlow_" BRINDLOW_VERSION "_" + arch_ + ".changes");
    Output lint = shell("lintian --pedantic -I -E --fail-on error,warning '" + changes.string() + "'");
    EXPECT_EQ(lint.status, 0) << lint.text;
    static const std::regex flagged(R"((^|\n)[EW]: )");
    EXPECT_FALSE(std::regex_search(lint.text, flagged)) << lint.text;
    // The informational tags, for whoever reads the test's log.
    std::printf("lintian --pedantic -I -E:\n%s", lint.text.c_str());
    RecordProperty("lintian", lint.text);
}
#endif

}  // namespace
