// A face's design units read from its file's tables equal FreeType's, so metrics need no engine.
#include "system/machine/fonts/FaceUnits.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace fonts = machine::fonts;

namespace {

// What the program read through the engine before: the Windows cell from OS/2, the rest from hhea,
// the underline as FreeType hands it out.
fonts::FaceUnits engine_units(FT_Face face) {
    fonts::FaceUnits u;
    u.upem = face->units_per_EM;
    // Both tables belong to the face, so their figures are copied out here, before the caller
    // closes it.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    // FreeType marks a face without an OS/2 table by the version 0xFFFF, so that counts as absent
    // just as null does.
    if (os2 && os2->version != 0xFFFF) {
        u.win_ascent = os2->usWinAscent;
        u.win_descent = os2->usWinDescent;
        u.avg_char_width = os2->xAvgCharWidth;
    } else {
        u.win_ascent = face->ascender;
        // FreeType's descender is negative below the baseline, while the Windows descent counts
        // downwards as a positive number: -400 becomes 400. The hhea descender further down keeps
        // its sign.
        u.win_descent = -face->descender;
    }
    u.hhea_ascender = hhea->Ascender;
    u.hhea_descender = hhea->Descender;
    u.line_gap = hhea->Line_Gap;
    u.max_advance = hhea->advance_Width_Max;
    // FreeType gives the middle of the line, not the post table's own figure: it takes half the
    // thickness off the position. A table position of -200 with a thickness of 100 arrives as
    // -250, and the file reader must reach the same number.
    u.underline_position = face->underline_position;
    u.underline_thickness = face->underline_thickness;
    return u;
}

class FaceUnitsOf : public ::testing::TestWithParam<const char*> {};

TEST_P(FaceUnitsOf, TheFilesTablesGiveWhatTheEngineReports) {
    const std::string path = GetParam();
    // A machine without this font skips the case, so a passing run does not show that each face
    // was compared.
    if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << path << " is not installed";
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
    fonts::FaceUnits want = engine_units(face);
    // The figures in `want` are plain copies, so the engine can go before the comparison. The face
    // must go first, because closing the library destroys the faces it still holds.
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    std::optional<fonts::FaceUnits> got = fonts::read_face_units(path, 0);
    // Stops the test when nothing was read, since the lines below reach into the optional.
    ASSERT_TRUE(got) << path;
    EXPECT_EQ(got->upem, want.upem);
    EXPECT_EQ(got->win_ascent, want.win_ascent);
    EXPECT_EQ(got->win_descent, want.win_descent);
    EXPECT_EQ(got->hhea_ascender, want.hhea_ascender);
    EXPECT_EQ(got->hhea_descender, want.hhea_descender);
    EXPECT_EQ(got->line_gap, want.line_gap);
    EXPECT_EQ(got->avg_char_width, want.avg_char_width);
    EXPECT_EQ(got->max_advance, want.max_advance);
    EXPECT_EQ(got->underline_position, want.underline_position);
    EXPECT_EQ(got->underline_thickness, want.underline_thickness);
}

// The faces the forms are drawn with and their stand-in, and faces of other makers.
INSTANTIATE_TEST_SUITE_P(Installed, FaceUnitsOf,
                         ::testing::Values("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                           "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
                                           "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));

// A file that is not a font, or is cut short, yields nothing (the engine is then asked), never
// figures read past its end.
TEST(FaceUnits, AFileThatIsNoFontOrIsCutShortGivesNothing) {
    const std::string dir = ::testing::TempDir();
    const std::string source = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    std::ifstream in(source, std::ios::binary);
    if (!in) GTEST_SKIP() << source << " is not installed";
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Makes sure that the 4096-byte case below really is cut short and not the whole font.
    ASSERT_GT(whole.size(), 4096u);
    // The last two cases begin as a valid font. A font file opens with a 12-byte header and 16
    // bytes for each table, so 200 bytes hold at most 11 whole entries, some pointing at data past
    // the cut; the reader has to check those offsets against the file's real length.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "this is not a font file at all, only words\n"},
        {"directory only", whole.substr(0, 200)},
        {"first kilobytes", whole.substr(0, 4096)},
    };
    for (const Case& c : cases) {
        // The process id keeps test processes running at the same time from overwriting each
        // other's file. The cases share the one name, in turn.
        const std::string path = dir + "/face-units-" + std::to_string(getpid()) + ".ttf";
        {
            // The inner scope closes the stream, so the bytes are in the file before it is read.
            std::ofstream out(path, std::ios::binary);
            out << c.bytes;
        }
        // An EXPECT rather than an ASSERT, so that the file is removed even when a case fails.
        EXPECT_FALSE(fonts::read_face_units(path, 0)) << c.name;
        std::remove(path.c_str());
    }
    // The file itself is good here; only the index is out of range, and that must give nothing
    // rather than the first face's figures.
    EXPECT_FALSE(fonts::read_face_units(source, 1)) << "a single face has no second one";
    EXPECT_FALSE(fonts::read_face_units(dir + "/no-such-face.ttf", 0));
}

}  // namespace
