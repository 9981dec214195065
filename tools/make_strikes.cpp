// Draws the project's own bitmap strikes of "MS Sans Serif" from Liberation Sans and writes them as system/machine/fonts/OwnStrikes.cpp.
//
//   make-strikes OUT.cpp     writes the strikes
//   make-strikes --check     prints the laid-out texts' widths in each strike
//
// Each strike is Liberation Sans (SIL Open Font License 1.1) at the character height a form asks
// for, narrowed to the proportions its labels were laid out with, in the cell those labels have,
// with a few advances set by hand where rounding letter by letter would drift from the layout.
#include "system/machine/CodePages.h"
#include "system/machine/fonts/Fonts.h"
#include "tools/GlyphTables.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Target {
    const char* text;
    int width;
};

struct Plan {
    bool bold;
    int char_height;
    int ascent, descent;     // the cell
    double narrowing;        // horizontal scale of the outlines
    std::map<char, int> advance;  // advances set by hand
    std::vector<Target> targets;
};

const std::vector<Plan> plans = {
    // The properties dialog at 96 pixels per inch: its labels and the field's maximum.
    {true, 11, 9, 2, 0.90, {{'e', 5}, {'m', 8}, {'s', 5}}, {{"check swap file size every", 123}, {"ms", 13}, {"10000", 30}}},
    // The same dialog on a screen of 120 pixels per inch, where its font becomes 14 high: the
    // 96-pixel layout grown by 14 / 11.
    {true, 14, 11, 3, 0.90, {{'s', 6}}, {{"check swap file size every", 157}, {"ms", 17}}},
    // The About box's version and contact lines and the information window's labels.
    {false, 15, 13, 3, 0.90, {{'0', 7}, {'1', 7}, {'2', 7}, {'3', 7}, {'4', 7}, {'5', 7}, {'6', 7}, {'7', 7}, {'8', 7}, {'9', 7}, {'.', 3}, {'a', 7}, {'s', 6}}, {{"V 1.0  (10/29/1996)", 111}, {"Label1", 41}, {"disk space used by swap file:", 175},
                                  {"20.0", 24}, {"0.0", 17}, {"10.0", 24}}},
    // The About box's product name.
    {true, 30, 29, 7, 1.10, {}, {{"Brindlow", 142}}},
};

using Drawn = tools::TableGlyph;

std::vector<Drawn> draw(FT_Library library, const Plan& plan) {
    std::string file = machine::fonts::face_file("MS Sans Serif", plan.bold, false);
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "make-strikes: cannot open %s\n", file.c_str());
        std::exit(1);
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(plan.char_height));
    FT_Matrix narrow{FT_Fixed(std::lround(plan.narrowing * 65536)), 0, 0, 0x10000};
    FT_Set_Transform(face, &narrow, nullptr);
    std::vector<Drawn> glyphs;
    for (int ch = 0x20; ch <= 0xFF; ++ch) {
        Drawn d;
        char32_t code = machine::cp1252_to_unicode(static_cast<unsigned char>(ch));
        if (FT_Load_Char(face, code, FT_LOAD_TARGET_LIGHT) == 0 &&
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0) {
            FT_GlyphSlot slot = face->glyph;
            d.advance = int(std::lround(double(slot->linearHoriAdvance) / 65536.0 * plan.narrowing));
            auto hand = plan.advance.find(char(ch));
            if (hand != plan.advance.end()) d.advance = hand->second;
            // Only the rows inside the cell: the strike draws nothing above or below it.
            int first = std::max(0, slot->bitmap_top - plan.ascent);
            int last = std::min(int(slot->bitmap.rows), slot->bitmap_top + plan.descent);
            if (slot->bitmap.width > 0 && last > first) {
                d.left = slot->bitmap_left;
                d.top = slot->bitmap_top - first;
                d.width = int(slot->bitmap.width);
                d.rows = last - first;
                int stride = (d.width + 7) / 8;
                for (int y = first; y < last; ++y)
                    for (int b = 0; b < stride; ++b) d.packed.push_back(slot->bitmap.buffer[y * slot->bitmap.pitch + b]);
            }
        }
        glyphs.push_back(std::move(d));
    }
    FT_Done_Face(face);
    return glyphs;
}

int width_of(const std::vector<Drawn>& glyphs, const char* text) {
    int w = 0;
    for (const char* p = text; *p; ++p) w += glyphs[static_cast<unsigned char>(*p) - 0x20].advance;
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-strikes OUT.cpp | --check\n");
        return 2;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return 1;
    std::vector<std::vector<Drawn>> drawn;
    for (const Plan& s : plans) drawn.push_back(draw(library, s));
    FT_Done_FreeType(library);

    if (std::string(argv[1]) == "--check") {
        for (std::size_t i = 0; i < plans.size(); ++i)
            for (const Target& t : plans[i].targets) {
                int w = width_of(drawn[i], t.text);
                std::printf("%s %2d  %-32s %4d for %4d  %+5.1f %%\n", plans[i].bold ? "bold" : "    ", plans[i].char_height,
                            t.text, w, t.width, 100.0 * (w - t.width) / t.width);
            }
        return 0;
    }

    FILE* out = std::fopen(argv[1], "w");
    if (!out) return 1;
    tools::write_table_head(out,
                            "The project's own strikes of \"MS Sans Serif\", drawn by tools/make_strikes from "
                            "Liberation Sans under the SIL Open Font License 1.1 (OwnStrikes-OFL.txt); regenerate, "
                            "do not edit.",
                            "system/machine/fonts/OwnStrikes.h");
    for (std::size_t i = 0; i < plans.size(); ++i) tools::write_glyph_run(out, i, drawn[i]);
    std::fprintf(out, "const Strike strikes[] = {\n");
    for (std::size_t i = 0; i < plans.size(); ++i)
        std::fprintf(out, "    {%s, %d, %d, %d, glyphs_%zu, bits_%zu},\n", plans[i].bold ? "true" : "false",
                     plans[i].char_height, plans[i].ascent, plans[i].descent, i, i);
    std::fprintf(out, "};\n\n}  // namespace\n\nconst Strike* own_strike(bool bold, int char_height) {\n"
                      "    for (const Strike& s : strikes)\n"
                      "        if (s.bold == bold && s.char_height == char_height) return &s;\n"
                      "    return nullptr;\n}\n\n}  // namespace machine::fonts\n");
    std::fclose(out);
    return 0;
}
