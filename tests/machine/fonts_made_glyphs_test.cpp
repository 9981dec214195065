// The glyphs made at build time: the engine's own pixels at every size made, taken without loading it, and never where the face file or the engine is another.
#include "system/machine/fonts/FaceUnits.h"
#include "system/machine/fonts/FontFiles.h"
#include "system/machine/fonts/Fonts.h"
#include "system/machine/fonts/MadeGlyphs.h"
#include "system/machine/fonts/MadeGlyphSizes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fonts = machine::fonts;
namespace fs = std::filesystem;

namespace {

const char* const Regular = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

bool liberation_installed() { return fonts::face_file("MS Sans Serif", false, false).find("LiberationSans") != std::string::npos; }

bool mapped(const std::string& file) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(file) != std::string::npos) return true;
    return false;
}

// Every size the build renders is in the table, and each glyph is what the engine renders now: a
// FreeType or font upgrade under an unchanged key would show here.
TEST(MadeGlyphs, EverySizeIsWhatTheEngineRendersNow) {
    if (const char* name = fonts::engine_set_by_environment()) GTEST_SKIP() << name << " is set";
    ASSERT_TRUE(liberation_installed()) << "Liberation Sans (fonts-liberation2) is missing";
    for (const fonts::SizeToMake& s : fonts::sizes_to_make) {
        SCOPED_TRACE(std::string(fonts::hinting_name(s.hinting)) + (s.bold ? " bold " : " ") + std::to_string(s.ppem));
        const fonts::FaceFile& file = fonts::face_for(s.family, s.bold, s.italic);
        std::optional<fonts::FaceUnits> units = fonts::read_face_units(file.path, file.index);
        ASSERT_TRUE(units);
        const fonts::MadeSize* made = fonts::made_size(s.family, s.hinting, s.bold, s.italic, s.ppem, units->identity);
        ASSERT_NE(made, nullptr) << "not made, or its keys do not hold";
        std::vector<fonts::Glyph> engine = fonts::engine_glyphs({s.family, s.hinting, false}, s.bold, s.italic, s.ppem);
        ASSERT_EQ(engine.size(), 256u);
        auto font = fonts::open({s.family, s.hinting, false}, {-s.ppem, s.bold ? 700 : 400, s.italic, ""});
        for (int ch = 0; ch <= 0xFF; ++ch) {
            const fonts::Glyph& want = engine[std::size_t(ch)];
            const fonts::Glyph& got = font->glyph(static_cast<unsigned char>(ch));
            ASSERT_EQ(got.advance, want.advance) << ch;
            ASSERT_EQ(got.left, want.left) << ch;
            ASSERT_EQ(got.top, want.top) << ch;
            ASSERT_EQ(got.width, want.width) << ch;
            ASSERT_EQ(got.rows, want.rows) << ch;
            ASSERT_EQ(got.bits, want.bits) << ch;
        }
    }
}

// A form's text at a made size loads no engine and maps no face; a size that is not made does.
TEST(MadeGlyphs, AMadeSizeLoadsNoEngine) {
    if (const char* name = fonts::engine_set_by_environment()) GTEST_SKIP() << name << " is set";
    ASSERT_TRUE(liberation_installed()) << "Liberation Sans (fonts-liberation2) is missing";
    // From nothing, whatever ran before in this process.
    fonts::forget_fonts();
    fonts::release_faces();
    auto label = fonts::open({-13, 400, false, "MS Sans Serif"});
    auto bold = fonts::open({-53, 700, false, "MS Sans Serif"});
    auto system = fonts::open({-18, 400, false, "System"});
    for (int ch = 0; ch <= 0xFF; ++ch) {
        label->glyph(static_cast<unsigned char>(ch));
        bold->glyph(static_cast<unsigned char>(ch));
        system->glyph(static_cast<unsigned char>(ch));
    }
    EXPECT_FALSE(fonts::engine_loaded());
    EXPECT_FALSE(mapped("libfreetype"));
    EXPECT_EQ(fonts::open_face_count(), 0u);
    fonts::open({-23, 400, false, "MS Sans Serif"})->glyph('A');
    EXPECT_TRUE(fonts::engine_loaded()) << "23 is not made";
}

// The engine is known by its file's size and time: a table that names another file, or the same
// one at another size or time, is not this engine's.
TEST(MadeGlyphs, TheEngineKeyHoldsOnlyForTheSameFile) {
    if (fonts::made_glyphs.size_count == 0) GTEST_SKIP() << "the build made no glyphs";
    const fonts::MadeGlyphs& built = fonts::made_glyphs;
    struct KeyCase {
        const char* what;
        const char* file;
        long long size_change;
        long long mtime_change;
        bool holds;
    } cases[] = {
        {"the build's", built.engine_file, 0, 0, true},
        {"one byte longer", built.engine_file, 1, 0, false},
        {"a nanosecond later", built.engine_file, 0, 1, false},
        {"a file not there", "/nonexistent/libfreetype.so.6", 0, 0, false},
        {"none at all", "", 0, 0, false},
    };
    for (const KeyCase& c : cases) {
        fonts::MadeGlyphs table = built;
        table.engine_file = c.file;
        table.engine_size += c.size_change;
        table.engine_mtime_ns += c.mtime_change;
        EXPECT_EQ(fonts::engine_is_the_builds(table), c.holds) << c.what;
    }
}

// This test again in a process of its own, which starts with no face looked up and no engine
// loaded, with the environment changed: it only answers the probe, by its exit status.
const char* const Probe = "MADE_GLYPHS_PROBE_FACE_IN";
int in_fresh_process(const std::vector<std::pair<std::string, std::string>>& env, const char* face_in) {
    pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        setenv(Probe, face_in, 1);
        const std::string filter = "--gtest_filter=" + std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) +
                                   "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
        _exit(5);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The probe: 1 when the engine rendered a made size, 0 when it did not, 3 when the face was not
// found where it was to be.
[[noreturn]] void answer_probe(const std::string& face_in) {
    if (fonts::face_file("MS Sans Serif", false, false).find(face_in) == std::string::npos) _exit(3);
    auto font = fonts::open({-13, 400, false, "MS Sans Serif"});
    if (font->glyph('A').width == 0) _exit(4);
    _exit(fonts::engine_loaded() ? 1 : 0);
}

// A folder holding a copy of the regular face, the head table's file checksum changed when
// `differ`, and a font configuration that knows only that folder.
fs::path face_folder(const fs::path& root, bool differ) {
    fs::create_directories(root / "fonts");
    std::ifstream in(Regular, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](std::size_t at) {
        return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
    };
    std::size_t tables = (std::size_t(std::uint8_t(bytes[4])) << 8) | std::uint8_t(bytes[5]);
    for (std::size_t i = 0; i < tables && differ; ++i)
        if (std::string(&bytes[12 + 16 * i], 4) == "head") bytes[u32(12 + 16 * i + 8) + 11] ^= 1;
    std::ofstream(root / "fonts" / "LiberationSans-Regular.ttf", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    std::ofstream(root / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (root / "fonts").string()
                                       << "</dir><cachedir>" << (root / "cache").string() << "</cachedir></fontconfig>\n";
    return root / "fonts.conf";
}

// A made size whose key does not hold is rendered by the engine: a face file that is not the one
// the glyphs were made from (even one that differs only in its checksum), another loader search,
// FreeType's properties from the environment. A byte-for-byte copy elsewhere still holds.
TEST(MadeGlyphs, AKeyThatDoesNotHoldRendersWithTheEngine) {
    if (const char* face_in = std::getenv(Probe)) answer_probe(face_in);
    if (access(Regular, R_OK) != 0) GTEST_SKIP() << Regular << " is not installed";
    if (const char* name = fonts::engine_set_by_environment()) GTEST_SKIP() << name << " is set";
    std::string tmp = (fs::temp_directory_path() / "made-glyphs-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmp.data()), nullptr);
    const fs::path root = tmp;
    const std::string same = face_folder(root / "same", false).string();
    const std::string other = face_folder(root / "other", true).string();
    struct EngineCase {
        const char* what;
        std::vector<std::pair<std::string, std::string>> env;
        const char* face_in;  // where the face must have been found
        bool engine;
    } cases[] = {
        {"the installed face", {}, "/usr/share/fonts", false},
        {"a copy of it", {{"FONTCONFIG_FILE", same}}, "/same/fonts/", false},
        {"a face file that differs", {{"FONTCONFIG_FILE", other}}, "/other/fonts/", true},
        {"a library path of the user's", {{"LD_LIBRARY_PATH", tmp}}, "/usr/share/fonts", true},
        {"FreeType's properties", {{"FREETYPE_PROPERTIES", "truetype:interpreter-version=35"}}, "/usr/share/fonts", true},
    };
    for (const EngineCase& c : cases) {
        EXPECT_EQ(in_fresh_process(c.env, c.face_in), c.engine ? 1 : 0) << c.what << " (3: the face came from elsewhere)";
    }
    fs::remove_all(root);
}

}  // namespace
