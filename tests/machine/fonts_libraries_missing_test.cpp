// Without FreeType or fontconfig the fonts go on: one line names the package, and only what needs the library is off.
#include "system/machine/fonts/Fonts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fonts = machine::fonts;
namespace fs = std::filesystem;

namespace {

const char* const Regular = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const Probe = "FONTS_LIBRARIES_PROBE";

struct Outcome {
    int status = -1;
    std::string said;  // standard error
};

// This test again in a fresh process whose loader finds `library` in a folder where it is an empty
// file, as a broken or half-removed package would leave it.
Outcome without(const char* library, const fs::path& root) {
    fs::create_directories(root / "lib");
    std::ofstream(root / "lib" / library).flush();
    const fs::path err = root / "stderr";
    pid_t pid = fork();
    if (pid == 0) {
        setenv("LD_LIBRARY_PATH", (root / "lib").c_str(), 1);
        // A font configuration of the user's, so that fontconfig would be asked.
        if (std::string(library) == "libfontconfig.so.1") setenv("FONTCONFIG_FILE", (root / "fonts.conf").c_str(), 1);
        setenv(Probe, library, 1);
        int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        const std::string filter = "--gtest_filter=" +
                                   std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) +
                                   "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
        _exit(5);
    }
    Outcome run;
    waitpid(pid, &run.status, 0);
    std::ifstream in(err);
    run.said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// The probe, in the fresh process: a strike of the program's own draws, an outline size has its
// metrics and no ink, and the face is the one Debian's package put in place. Exit 0 when so.
[[noreturn]] void answer_probe() {
    if (fonts::face_file("MS Sans Serif", false, false) != Regular) _exit(2);
    auto strike = fonts::open({-15, 400, false, "MS Sans Serif"});
    if (strike->glyph('A').width == 0) _exit(3);
    auto outline = fonts::open({-13, 400, false, "MS Sans Serif"});
    if (outline->metrics().height < 13) _exit(4);
    // Asked twice, the engine is tried once.
    bool engine = std::string(std::getenv(Probe)) != "libfreetype.so.6";
    if ((outline->glyph('A').width != 0) != engine || (outline->glyph('B').width != 0) != engine) _exit(6);
    _exit(fonts::release_faces() == engine ? 0 : 7);
}

TEST(FontsWithoutALibrary, TheProgramGoesOnAndSaysOnceWhatToInstall) {
    if (std::getenv(Probe)) answer_probe();
    if (access(Regular, R_OK) != 0) GTEST_SKIP() << Regular << " is not installed";
    std::string tmp = (fs::temp_directory_path() / "fonts-libraries-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmp.data()), nullptr);
    struct Case {
        const char* library;
        const char* line;
    } cases[] = {
        {"libfreetype.so.6", "); install libfreetype6: text without glyphs made beforehand is not drawn\n"},
        {"libfontconfig.so.1",
         "); install libfontconfig1: fonts are taken only from fonts-liberation2 and fonts-dejavu-core\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        Outcome run = without(c.library, fs::path(tmp) / c.library);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
            << "status " << run.status << " (2: another face, 3: no strike, 4: no metrics, 6: ink, 7: engine)\n"
            << run.said;
        const std::string start = "brindlow: cannot load " + std::string(c.library) + " (";
        EXPECT_EQ(run.said.rfind(start, 0), 0u) << run.said;
        EXPECT_NE(run.said.find(c.line), std::string::npos) << run.said;
        EXPECT_EQ(run.said.find(start, 1), std::string::npos) << "said twice: " << run.said;
    }
    fs::remove_all(tmp);
}

}  // namespace
