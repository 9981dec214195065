// Measures installed faces against the text extents the dialogs were laid out for, and prints the table of docs/fonts.md.
//
//   font-extents [FAMILY...]           outline faces through the Fonts service, every hinting mode
//   font-extents --strikes FILE...     bitmap faces (PCF, BDF) strike by strike, straight from FreeType
//
// The outline rows are what the program would draw: the same Fonts service, the same Windows
// cell rule and whole-pixel advances. Bitmap faces have one size per file, so each file is a row.
#include "system/machine/CodePages.h"
#include "system/machine/fonts/Fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fonts = machine::fonts;

namespace {

// One text the forms lay out, with the size its label takes in the platform's font. A width of 0
// is not stated (the About box's contact lines say only their height).
struct Stated {
    const char* where;
    const char* text;
    bool bold;
    int char_height;
    int width;
    int height;
};

// "MS Sans Serif": the properties dialog at 96 pixels per inch, the About box and the information
// window at 120; each extent is taken at the character height the form asks for at its own
// resolution, as the label measures itself there.
const Stated sans_serif[] = {
    {"properties Label1", "check swap file size every", true, 11, 123, 11},
    {"properties LAbel2", "ms", true, 11, 13, 11},
    {"About product name", "Brindlow", true, 30, 142, 36},
    {"About Version", "V 1.0  (10/29/1996)", false, 15, 111, 16},
    {"About contact lines", "the Brindlow developers", false, 15, 0, 16},
    {"info Label1", "Label1", false, 15, 41, 16},
    {"info Label2", "disk space used by swap file:", false, 15, 175, 16},
    {"info Label6", "20.0", false, 15, 24, 16},
    {"info Label4", "0.0", false, 15, 17, 16},
    {"info Label5", "10.0", false, 15, 24, 16},
};

// "System": the information window's font, designed with a text height of 20 at height -18 (a
// cell of any other height rescales the whole window), and the About box's, stored with 17 at -16.
struct StatedCell {
    const char* where;
    int char_height;
    int cell;
};
const StatedCell system_cells[] = {{"information window", 18, 20}, {"About box", 16, 17}};

const fonts::Hinting hintings[] = {fonts::Hinting::none, fonts::Hinting::light, fonts::Hinting::normal,
                                   fonts::Hinting::autohint, fonts::Hinting::mono};

// The families Debian packages that could stand for the two faces.
const char* default_families[] = {
    "Liberation Sans", "Arimo",           "DejaVu Sans",   "DejaVu Sans Condensed", "FreeSans",
    "Noto Sans",       "Noto Sans Display", "Nimbus Sans", "Nimbus Sans Narrow",    "TeX Gyre Heros",
    "TeX Gyre Heros Cn", "Open Sans",     "Roboto",        "Cantarell",             "Lato",
    "Go",              "Inter",           "Clear Sans",    "Carlito",               "URW Gothic"};

struct Extent {
    int width = 0;
    int height = 0;
};

struct Score {
    double worst_width = 0;  // the largest width error, percent, signed
    int height_misses = 0;
};

void account(Score& s, const Stated& st, Extent got) {
    if (st.width > 0) {
        double e = 100.0 * (got.width - st.width) / st.width;
        if (std::fabs(e) > std::fabs(s.worst_width)) s.worst_width = e;
    }
    if (got.height != st.height) ++s.height_misses;
}

void header() {
    std::printf("| face | hinting |");
    for (const Stated& st : sans_serif) std::printf(" %s |", st.where);
    std::printf(" \"10000\" bold 11 | worst width | heights off |\n|---|---|");
    for (std::size_t i = 0; i < std::size(sans_serif) + 3; ++i) std::printf("---|");
    std::printf("\n| stated | |");
    for (const Stated& st : sans_serif) {
        if (st.width) std::printf(" %d × %d |", st.width, st.height);
        else std::printf(" – × %d |", st.height);
    }
    std::printf(" | | |\n");
}

void row(const std::string& face, const char* hinting, const std::vector<Extent>& got, int field) {
    Score s;
    std::printf("| %s | %s |", face.c_str(), hinting);
    for (std::size_t i = 0; i < got.size(); ++i) {
        account(s, sans_serif[i], got[i]);
        if (sans_serif[i].width) std::printf(" %d × %d |", got[i].width, got[i].height);
        else std::printf(" – × %d |", got[i].height);
    }
    std::printf(" %d | %+.1f %% | %d |\n", field, s.worst_width, s.height_misses);
}

int outline_faces(const std::vector<std::string>& families) {
    std::printf("## Outline faces for \"MS Sans Serif\"\n\n");
    header();
    auto measure = [](const fonts::FaceSettings& settings, const std::string& face, const char* hinting) {
        std::vector<Extent> got;
        for (const Stated& st : sans_serif) {
            auto font = fonts::open(settings, {-st.char_height, st.bold ? 700 : 400, false, ""});
            got.push_back({font->text_width(st.text), font->metrics().height});
        }
        row(face, hinting, got, fonts::open(settings, {-11, 700, false, ""})->text_width("10000"));
    };
    // What the program draws "MS Sans Serif" with, then every candidate.
    const fonts::FaceSettings in_use = fonts::face_settings("MS Sans Serif");
    measure(in_use, std::string(in_use.own_strikes ? "own strikes, else " : "") + in_use.family + " (in use)",
            fonts::hinting_name(in_use.hinting));
    std::vector<std::string> missing;
    for (const std::string& family : families) {
        if (!fonts::installed(family)) {
            missing.push_back(family);
            continue;
        }
        for (fonts::Hinting h : hintings) measure({family, h, false}, family, fonts::hinting_name(h));
    }
    std::printf("\n## Cells for \"System\" (hinting does not change them)\n\n| face |");
    for (const StatedCell& c : system_cells) std::printf(" %s, height -%d: %d |", c.where, c.char_height, c.cell);
    std::printf("\n|---|");
    for (std::size_t i = 0; i < std::size(system_cells); ++i) std::printf("---|");
    std::printf("\n");
    for (const std::string& family : families) {
        if (std::find(missing.begin(), missing.end(), family) != missing.end()) continue;
        std::printf("| %s |", family.c_str());
        for (const StatedCell& c : system_cells)
            std::printf(" %d |", fonts::open({family, fonts::Hinting::mono, false}, {-c.char_height, 400, false, ""})->metrics().height);
        std::printf("\n");
    }
    for (const std::string& family : missing) std::printf("\n%s is not installed.\n", family.c_str());
    return 0;
}

// A bitmap face's one strike: its em is the pixel size, its cell the strike's ascender and descender.
int strikes(int count, char** files) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return 1;
    std::printf("## Bitmap strikes\n\nEach strike measured at its own size; a form's height picks the largest em"
                " that does not exceed its character height.\n\n| file | face | em | cell |");
    for (const Stated& st : sans_serif) std::printf(" %s |", st.where);
    std::printf("\n|---|---|---|---|");
    for (std::size_t i = 0; i < std::size(sans_serif); ++i) std::printf("---|");
    std::printf("\n");
    for (int a = 0; a < count; ++a) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, files[a], 0, &face) != 0) {
            std::fprintf(stderr, "font-extents: cannot read %s\n", files[a]);
            continue;
        }
        if (FT_IS_SCALABLE(face) || face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) {
            FT_Done_Face(face);
            continue;
        }
        int ascent = int(face->size->metrics.ascender >> 6), descent = int(-(face->size->metrics.descender >> 6));
        std::string name = files[a];
        name = name.substr(name.find_last_of('/') + 1);
        std::printf("| %s | %s %s | %d | %d |", name.c_str(), face->family_name, face->style_name,
                    int(face->available_sizes[0].y_ppem >> 6), ascent + descent);
        for (const Stated& st : sans_serif) {
            int w = 0;
            for (const char* p = st.text; *p; ++p)
                if (FT_Load_Char(face, machine::cp1252_to_unicode(static_cast<unsigned char>(*p)), FT_LOAD_DEFAULT) == 0)
                    w += int(face->glyph->advance.x >> 6);
            std::printf(" %d |", w);
        }
        std::printf("\n");
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--strikes") return strikes(argc - 2, argv + 2);
    std::vector<std::string> families(argv + 1, argv + argc);
    if (families.empty()) families.assign(std::begin(default_families), std::end(default_families));
    return outline_faces(families);
}
