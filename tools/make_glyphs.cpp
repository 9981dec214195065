// Renders, at build time, the outline glyphs the forms draw at the usual screen resolutions and writes them as a table the program links.
//
//   make-glyphs OUT.cpp
//
// Every glyph comes from the program's own renderer (fonts::engine_glyphs: the same load flags,
// monochrome rendering, advance rounding and unpacking), through the same loader of FreeType, so
// the table holds what the engine would draw on this machine, with what it takes to know that it
// still would: the identity of each face file and the file FreeType was loaded from. Where nothing
// can be rendered (no face of the family installed, a loader search of the environment's own) the
// table is empty and the program renders everything with the engine, as without it.
#include "system/machine/fonts/FaceUnits.h"
#include "system/machine/fonts/FontFiles.h"
#include "system/machine/fonts/FontLibraries.h"
#include "system/machine/fonts/Fonts.h"
#include "system/machine/fonts/MadeGlyphs.h"
#include "system/machine/fonts/MadeGlyphSizes.h"
#include "tools/GlyphTables.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace fonts = machine::fonts;

namespace {

struct Face {
    std::string family;
    bool bold, italic;
    std::uint64_t identity;
};

struct Packed {
    int face;
    fonts::Hinting hinting;
    int ppem;
    std::vector<tools::TableGlyph> glyphs;
};

const char* hinting_constant(fonts::Hinting h) {
    switch (h) {
    case fonts::Hinting::none: return "Hinting::none";
    case fonts::Hinting::light: return "Hinting::light";
    case fonts::Hinting::normal: return "Hinting::normal";
    case fonts::Hinting::autohint: return "Hinting::autohint";
    case fonts::Hinting::mono: return "Hinting::mono";
    }
    return "Hinting::mono";
}

// Rows of (width + 7) / 8 bytes, most significant bit first; false when a figure does not fit the
// strikes' narrow fields.
bool pack(const std::vector<fonts::Glyph>& glyphs, Packed& out) {
    for (const fonts::Glyph& g : glyphs) {
        if (g.advance < -128 || g.advance > 127 || g.left < -128 || g.left > 127 || g.top < -128 || g.top > 127 ||
            g.width > 255 || g.rows > 255)
            return false;
        tools::TableGlyph& t = out.glyphs.emplace_back();
        t = {g.advance, g.left, g.top, g.width, g.rows, {}};
        int stride = (g.width + 7) / 8;
        for (int y = 0; y < g.rows; ++y)
            for (int b = 0; b < stride; ++b) {
                std::uint8_t byte = 0;
                for (int x = b * 8; x < std::min(g.width, b * 8 + 8); ++x)
                    if (g.ink(x, y)) byte |= std::uint8_t(0x80 >> (x & 7));
                t.packed.push_back(byte);
            }
    }
    return true;
}

bool write(const char* path, const std::string& engine_file, const fonts::FileStamp& engine,
           const std::vector<Face>& faces, const std::vector<Packed>& sizes) {
    FILE* out = std::fopen(path, "w");
    if (!out) return false;
    tools::write_table_head(out,
                            "Glyphs rendered by tools/make_glyphs at build time; made again by every build, not edited.",
                            "system/machine/fonts/MadeGlyphs.h");
    for (std::size_t i = 0; i < sizes.size(); ++i) tools::write_glyph_run(out, i, sizes[i].glyphs);
    std::fprintf(out, "const MadeFace faces[] = {\n");
    for (const Face& f : faces)
        std::fprintf(out, "    {\"%s\", %s, %s, 0x%016llxull},\n", f.family.c_str(), f.bold ? "true" : "false",
                     f.italic ? "true" : "false", (unsigned long long)f.identity);
    if (faces.empty()) std::fprintf(out, "    {\"\", false, false, 0},\n");
    std::fprintf(out, "};\n\nconst MadeSize sizes[] = {\n");
    for (std::size_t i = 0; i < sizes.size(); ++i)
        std::fprintf(out, "    {%d, %s, %d, glyphs_%zu, bits_%zu},\n", sizes[i].face, hinting_constant(sizes[i].hinting),
                     sizes[i].ppem, i, i);
    if (sizes.empty()) std::fprintf(out, "    {0, Hinting::mono, 0, nullptr, nullptr},\n");
    std::fprintf(out, "};\n\n}  // namespace\n\nconst MadeGlyphs made_glyphs{\"%s\", %lldLL, %lldLL, faces, %zu, sizes, %zu};\n\n"
                      "}  // namespace machine::fonts\n",
                 engine_file.c_str(), engine.size, engine.mtime_ns, faces.size(), sizes.size());
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-glyphs OUT.cpp\n");
        return 2;
    }
    // The program takes the table only where the loader's search is the default one and FreeType
    // has no properties from the environment; the tool renders under the same terms or not at all.
    unsetenv("FREETYPE_PROPERTIES");
    if (const char* name = fonts::engine_set_by_environment()) {
        std::fprintf(stderr, "make-glyphs: %s is set; no glyphs are made\n", name);
        return write(argv[1], "", {}, {}, {}) ? 0 : 1;
    }
    std::map<std::string, bool> present;
    std::map<std::tuple<std::string, bool, bool>, int> face_index;
    std::vector<Face> faces;
    std::vector<Packed> sizes;
    for (const fonts::SizeToMake& s : fonts::sizes_to_make) {
        // A family that is missing would be drawn with a stand-in the sizes were not measured for.
        auto it = present.find(s.family);
        if (it == present.end()) it = present.emplace(s.family, fonts::installed(s.family)).first;
        if (!it->second) continue;
        const fonts::FaceFile& file = fonts::face_for(s.family, s.bold, s.italic);
        std::optional<fonts::FaceUnits> units = fonts::read_face_units(file.path, file.index);
        if (!units || file.family != s.family) continue;
        auto key = std::make_tuple(s.family, s.bold, s.italic);
        auto f = face_index.find(key);
        if (f == face_index.end()) {
            f = face_index.emplace(key, int(faces.size())).first;
            faces.push_back({s.family, s.bold, s.italic, units->identity});
        }
        Packed p{f->second, s.hinting, s.ppem, {}};
        if (!pack(fonts::engine_glyphs({s.family, s.hinting, false}, s.bold, s.italic, s.ppem), p)) {
            std::fprintf(stderr, "make-glyphs: %s at %d does not fit the table; left to the engine\n", s.family, s.ppem);
            continue;
        }
        sizes.push_back(std::move(p));
    }
    std::string engine;
    std::optional<fonts::FileStamp> stamp;
    if (!sizes.empty()) {
        engine = fonts::freetype_file();
        if (!engine.empty()) stamp = fonts::file_stamp(engine.c_str());
        if (!stamp) {
            std::fprintf(stderr, "make-glyphs: the loaded FreeType has no file to know it by; no glyphs are made\n");
            engine.clear();
            faces.clear();
            sizes.clear();
        }
    }
    fonts::release_faces();
    if (!write(argv[1], engine, stamp.value_or(fonts::FileStamp{}), faces, sizes)) {
        std::fprintf(stderr, "make-glyphs: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
