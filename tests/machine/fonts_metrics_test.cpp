// The Fonts service: Windows cell heights, the face in use, glyph shape and character mapping.
#include "system/machine/CodePages.h"
#include "system/machine/fonts/Fonts.h"

#include "system/machine/Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <fstream>
#include <string>

namespace fonts = machine::fonts;

namespace {

bool liberation_installed() { return fonts::face_file("MS Sans Serif", false, false).find("LiberationSans") != std::string::npos; }

struct CellCase {
    int char_height;
    int cell_height;
    friend void PrintTo(const CellCase& c, std::ostream* os) { *os << "character height " << c.char_height; }
};

class CellHeight : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellHeight, NegativeHeightIsTheEmAndTheCellRoundsAscentAndDescentApart) {
    ASSERT_TRUE(liberation_installed()) << "Liberation Sans (fonts-liberation2) is missing";
    const CellCase c = GetParam();
    const fonts::Metrics& m = fonts::open({"Liberation Sans", fonts::Hinting::light}, {-c.char_height, 400, false, ""})->metrics();
    EXPECT_EQ(m.ppem, c.char_height);
    EXPECT_EQ(m.height, c.cell_height);
    EXPECT_EQ(m.ascent + m.descent, m.height);
    EXPECT_EQ(m.internal_leading, c.cell_height - c.char_height);
}

TEST_P(CellHeight, PositiveHeightAsksForTheCellAndGetsTheSameFont) {
    ASSERT_TRUE(liberation_installed()) << "Liberation Sans (fonts-liberation2) is missing";
    const CellCase c = GetParam();
    const fonts::Metrics& m = fonts::open({c.cell_height, 400, false, "System"})->metrics();
    EXPECT_EQ(m.height, c.cell_height);
    // 15 and 16 share the cell of 17; the mapper takes the larger em.
    EXPECT_GE(m.ppem, c.char_height);
}

INSTANTIATE_TEST_SUITE_P(Liberation, CellHeight,
                         ::testing::Values(CellCase{18, 20}, CellCase{15, 17}, CellCase{11, 12},
                                           CellCase{30, 33}, CellCase{16, 17}, CellCase{14, 16},
                                           CellCase{12, 14}));

TEST(Fonts, BoldTakesTheBoldFaceAndEveryNameTheSameFamily) {
    std::string regular = fonts::face_file("MS Sans Serif", false, false);
    std::string bold = fonts::face_file("MS Sans Serif", true, false);
    EXPECT_NE(regular, bold);
    EXPECT_NE(bold.find("Bold"), std::string::npos) << bold;
    EXPECT_EQ(fonts::open({-11, 700, false, "MS Sans Serif"})->metrics().weight, 700);
    EXPECT_EQ(fonts::open({-11, 400, false, "Courier"}), fonts::open({-11, 400, false, "MS Sans Serif"}));
}

// Each face name of the forms has the face and fitting measured for it; the same family at another
// fitting is another font.
struct MappingCase {
    const char* face_name;
    const char* family;
    fonts::Hinting hinting;
    bool own_strikes;
};

class FaceMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(FaceMapping, FormFaceNamesMapToTheirMeasuredFaceAndTheTraceSaysWhichFontTheyGot) {
    const MappingCase c = GetParam();
    ASSERT_TRUE(liberation_installed()) << "Liberation Sans (fonts-liberation2) is missing";
    const fonts::FaceSettings settings = fonts::face_settings(c.face_name);
    EXPECT_EQ(settings, (fonts::FaceSettings{c.family, c.hinting, c.own_strikes}));
    machine::set_trace_topics("fonts");
    ::testing::internal::CaptureStderr();
    auto font = fonts::open({-17, 400, false, c.face_name});
    std::string trace = ::testing::internal::GetCapturedStderr();
    machine::set_trace_topics("");
    EXPECT_EQ(font, fonts::open(settings, {-17, 400, false, "anything"}));
    const std::string said = std::string("brindlow: fonts: \"") + c.face_name + "\" height -17 weight 400: " + c.family +
                             ", " + fonts::hinting_name(c.hinting) + " hinting, em 17, cell " +
                             std::to_string(font->metrics().height) + " (";
    EXPECT_EQ(trace.substr(0, said.size()), said) << trace;
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1) << trace;
}

INSTANTIATE_TEST_SUITE_P(Forms, FaceMapping,
                         ::testing::Values(MappingCase{"MS Sans Serif", "Liberation Sans", fonts::Hinting::light, true},
                                           MappingCase{"System", "Liberation Sans", fonts::Hinting::mono, false},
                                           MappingCase{"Courier", "Liberation Sans", fonts::Hinting::light, true}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Fitting the outlines only vertically keeps the design's advances; the monochrome fitting moves
// stems to whole pixels and widens bold text by up to a pixel a letter. Widths from the face's
// advance table, rounded letter by letter, at 11 pixels: the properties dialog's bold label.
TEST(Fonts, LightFittingKeepsTheDesignAdvancesThatMonochromeFittingWidens) {
    ASSERT_TRUE(liberation_installed()) << "Liberation Sans (fonts-liberation2) is missing";
    auto light = fonts::open({"Liberation Sans", fonts::Hinting::light}, {-11, 700, false, ""});
    auto mono = fonts::open({"Liberation Sans", fonts::Hinting::mono}, {-11, 700, false, ""});
    EXPECT_NE(light, mono);
    EXPECT_EQ(light->metrics().height, mono->metrics().height) << "fitting never changes the cell";
    EXPECT_EQ(light->text_width("check swap file size every"), 136);
    EXPECT_EQ(mono->text_width("check swap file size every"), 146);
}

TEST(Fonts, GlyphsAreOneBitWithWholePixelAdvances) {
    auto font = fonts::open({-15, 400, false, "MS Sans Serif"});
    const fonts::Glyph& a = font->glyph('A');
    ASSERT_GT(a.width, 0);
    ASSERT_GT(a.rows, 0);
    int ink = 0;
    for (std::uint8_t b : a.bits) {
        ASSERT_LE(b, 1) << "a coverage value, not a bit";
        ink += b;
    }
    EXPECT_GT(ink, 10);
    EXPECT_GE(a.advance, a.width / 2);
    const fonts::Glyph& space = font->glyph(' ');
    for (std::uint8_t b : space.bits) EXPECT_EQ(b, 0);
    EXPECT_GT(font->glyph(' ').advance, 0);
    EXPECT_EQ(font->text_width("AA "), 2 * a.advance + font->glyph(' ').advance);
    // The cache hands out the same glyph.
    EXPECT_EQ(&font->glyph('A'), &a);
}

bool mapped(const std::string& file) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(file) != std::string::npos) return true;
    return false;
}

// An idle program keeps no font file mapped: what it has drawn stays cached, what it has not yet
// drawn opens the face again.
TEST(Fonts, ReleasedFacesKeepTheirGlyphsAndOpenAgainForNewOnes) {
    auto font = fonts::open({-23, 400, false, "MS Sans Serif"});
    const std::string file = fonts::face_file("MS Sans Serif", false, false);
    const fonts::Glyph& b = font->glyph('B');
    const fonts::Metrics before = font->metrics();
    EXPECT_GE(fonts::open_face_count(), 1u);
    EXPECT_TRUE(mapped(file));

    fonts::release_faces();
    EXPECT_EQ(fonts::open_face_count(), 0u);
    EXPECT_FALSE(mapped(file));
    EXPECT_FALSE(fonts::engine_loaded());
    EXPECT_FALSE(mapped("libfreetype")) << "unloaded until a glyph is to be rendered";
    EXPECT_EQ(&font->glyph('B'), &b);
    EXPECT_EQ(fonts::open_face_count(), 0u) << "a cached glyph needs no face";
    EXPECT_EQ(font->metrics().height, before.height);

    const fonts::Glyph& c = font->glyph('C');
    EXPECT_EQ(fonts::open_face_count(), 1u);
    EXPECT_TRUE(fonts::engine_loaded());
    EXPECT_GT(c.width, 0);
    EXPECT_EQ(c.advance, font->glyph('C').advance);
    fonts::release_faces();
    font.reset();  // a font freed after its face was let go, and one freed with its face open
    auto other = fonts::open({-25, 400, false, "MS Sans Serif"});
    other->glyph('x');
    other.reset();
    EXPECT_EQ(fonts::open_face_count(), 1u) << "the cache still holds the font";
}

// The strikes of our own are drawn for the cells the forms were laid out with; nothing of a glyph
// may reach outside its cell, and every character has an advance.
TEST(Fonts, OwnStrikesKeepEveryGlyphInsideTheirCell) {
    struct StrikeCase {
        int char_height;
        bool bold;
        int cell;
    } cases[] = {{11, true, 11}, {14, true, 14}, {15, false, 16}, {30, true, 36}};
    for (const StrikeCase& c : cases) {
        auto font = fonts::open({-c.char_height, c.bold ? 700 : 400, false, "MS Sans Serif"});
        const fonts::Metrics& m = font->metrics();
        EXPECT_EQ(m.height, c.cell) << c.char_height;
        EXPECT_EQ(m.ascent + m.descent, m.height);
        EXPECT_EQ(m.internal_leading, c.cell - c.char_height);
        EXPECT_EQ(m.weight, c.bold ? 700 : 400);
        for (int ch = 0x20; ch <= 0xFF; ++ch) {
            const fonts::Glyph& g = font->glyph(static_cast<unsigned char>(ch));
            EXPECT_GT(g.advance, 0) << c.char_height << " " << ch;
            if (g.rows == 0) continue;
            EXPECT_LE(g.top, m.ascent) << c.char_height << " " << ch;
            EXPECT_GE(g.top - g.rows, -m.descent) << c.char_height << " " << ch;
        }
    }
    EXPECT_EQ(fonts::open({-12, 700, false, "MS Sans Serif"})->metrics().height, 14) << "between strikes, the outlines";
}

TEST(Fonts, Cp1252MapsTheHighControlRangeToItsPunctuation) {
    EXPECT_EQ(machine::cp1252_to_unicode(0x80), U'\u20AC');
    EXPECT_EQ(machine::cp1252_to_unicode(0x96), U'\u2013');
    EXPECT_EQ(machine::cp1252_to_unicode(0x81), U'\uFFFD');
    EXPECT_EQ(machine::cp1252_to_unicode(0xE9), U'\u00E9');
    EXPECT_EQ(machine::cp1252_to_unicode('A'), U'A');
}

}  // namespace
