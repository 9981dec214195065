// FreeType faces at Windows sizes: metrics by the Windows rule and glyphs rendered in one bit per pixel.
#include "system/machine/fonts/Fonts.h"

#include "system/machine/Trace.h"
#include "system/machine/CodePages.h"
#include "system/machine/fonts/FaceUnits.h"
#include "system/machine/fonts/FontFiles.h"
#include "system/machine/fonts/FontLibraries.h"
#include "system/machine/fonts/MadeGlyphs.h"
#include "system/machine/fonts/OwnStrikes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <tuple>

namespace machine::fonts {
namespace {

constexpr int default_char_height = 16;  // what a height of 0 asks for
constexpr int max_ppem = 1000;

FT_Library ft_library = nullptr;  // while a face is open, or until the host goes to sleep

// Null without the engine: the glyphs it would render are then left empty, as the loader said.
FT_Library library() {
    if (ft_library || !load_freetype()) return ft_library;
    if (freetype().FT_Init_FreeType(&ft_library) != 0) {
        static bool said = false;
        if (!said)
            std::fputs("brindlow: FreeType does not start; text without glyphs made beforehand is not drawn\n", stderr);
        said = true;
        ft_library = nullptr;
    }
    return ft_library;
}

// Scales font units to whole pixels, rounding halves up as Windows' rasterizer does for metrics.
int scale(long units, int ppem, int upem) {
    return int(std::floor(double(units) * ppem / upem + 0.5));
}

// Rows of one bit per pixel, most significant first, into the glyph's bytes; width and rows are set.
void unpack_rows(const std::uint8_t* rows, int pitch, Glyph& g) {
    g.bits.assign(std::size_t(g.width) * std::size_t(g.rows), 0);
    for (int y = 0; y < g.rows; ++y) {
        const std::uint8_t* row = rows + std::ptrdiff_t(y) * pitch;
        for (int x = 0; x < g.width; ++x)
            g.bits[std::size_t(y) * std::size_t(g.width) + std::size_t(x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

// A glyph packed as the strikes keep theirs.
Glyph unpack(const StrikeGlyph& e, const std::uint8_t* bits) {
    Glyph g;
    g.advance = e.advance;
    g.left = e.left;
    g.top = e.top;
    g.width = e.width;
    g.rows = e.rows;
    unpack_rows(bits + e.offset, (g.width + 7) / 8, g);
    return g;
}

FT_Int32 load_flags(Hinting hinting) {
    switch (hinting) {
    case Hinting::none: return FT_LOAD_NO_HINTING;
    case Hinting::light: return FT_LOAD_TARGET_LIGHT;
    case Hinting::normal: return FT_LOAD_TARGET_NORMAL;
    case Hinting::autohint: return FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_NORMAL;
    case Hinting::mono: return FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
    }
    return FT_LOAD_DEFAULT;
}

// Null only without the engine.
FT_Face open_face(const std::string& family, bool bold, bool italic) {
    const FaceFile& file = face_for(family, bold, italic);
    FT_Library engine = library();
    if (!engine) return nullptr;
    FT_Face face = nullptr;
    if (freetype().FT_New_Face(engine, file.path.c_str(), file.index, &face) != 0) {
        std::fprintf(stderr, "brindlow: cannot open font %s\n", file.path.c_str());
        std::exit(1);
    }
    return face;
}

FaceUnits read_units(FT_Face face) {
    FaceUnits u;
    u.upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    auto* os2 = static_cast<TT_OS2*>(freetype().FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(freetype().FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (os2 && os2->version != 0xFFFF) {
        u.win_ascent = os2->usWinAscent;
        u.win_descent = os2->usWinDescent;
        u.avg_char_width = os2->xAvgCharWidth;
    } else {
        u.win_ascent = face->ascender;
        u.win_descent = -face->descender;
    }
    if (hhea) {
        u.hhea_ascender = hhea->Ascender;
        u.hhea_descender = hhea->Descender;
        u.line_gap = hhea->Line_Gap;
        u.max_advance = hhea->advance_Width_Max;
    }
    u.underline_position = face->underline_position;
    u.underline_thickness = face->underline_thickness;
    return u;
}

// The design units of each style, read once: they decide sizes before any size is set.
const FaceUnits& units_for(const std::string& family, bool bold, bool italic) {
    static std::map<std::tuple<std::string, bool, bool>, std::optional<FaceUnits>> cache;
    auto& slot = cache[{family, bold, italic}];
    if (!slot) {
        // Read from the file's tables where it can be, so that a font used only for its metrics or
        // drawn from a strike of our own never starts the engine.
        const FaceFile& file = face_for(family, bold, italic);
        slot = read_face_units(file.path, file.index);
        if (!slot) {
            // Without the engine either, the face has no cell: its text takes no room.
            FT_Face face = open_face(family, bold, italic);
            slot = face ? read_units(face) : FaceUnits{};
            if (face) freetype().FT_Done_Face(face);
        }
    }
    return *slot;
}

int cell_height(const FaceUnits& u, int ppem) {
    return scale(u.win_ascent, ppem, u.upem) + scale(u.win_descent, ppem, u.upem);
}

// The metrics come from the design units alone; a glyph comes from those the build made for the
// face at this size where they are the engine's, else the face itself is opened to render it, and
// stays open until release_faces() (a mapped font file is half a megabyte of resident memory that
// an idle program has no use for, and the engine more than that).
class FreeTypeFont final : public Font {
public:
    FreeTypeFont(const FaceSettings& settings, bool bold, bool italic, int ppem, bool take_made = true)
        : settings_(settings), bold_(bold), italic_(italic) {
        const FaceUnits& u = units_for(settings.family, bold, italic);
        if (take_made) made_ = made_size(settings.family, settings.hinting, bold, italic, ppem, u.identity);
        m_.ppem = ppem;
        m_.ascent = scale(u.win_ascent, ppem, u.upem);
        m_.descent = scale(u.win_descent, ppem, u.upem);
        m_.height = m_.ascent + m_.descent;
        m_.internal_leading = m_.height - ppem;
        int hhea_height = u.hhea_ascender - u.hhea_descender;
        int gap = u.line_gap - ((u.win_ascent + u.win_descent) - hhea_height);
        m_.external_leading = gap > 0 ? scale(gap, ppem, u.upem) : 0;
        m_.ave_char_width = scale(u.avg_char_width, ppem, u.upem);
        m_.max_char_width = scale(u.max_advance, ppem, u.upem);
        int offset = scale(-u.underline_position, ppem, u.upem);
        m_.underline_offset = std::max(1, std::min(offset, std::max(1, m_.descent)));
        m_.underline_thickness = std::max(1, scale(u.underline_thickness, ppem, u.upem));
        m_.weight = bold ? 700 : 400;
        m_.italic = italic;
    }
    ~FreeTypeFont() override { close(); }
    FreeTypeFont(const FreeTypeFont&) = delete;
    FreeTypeFont& operator=(const FreeTypeFont&) = delete;

    const Metrics& metrics() const override { return m_; }

    const Glyph& glyph(unsigned char ch) override {
        std::unique_ptr<Glyph>& slot = glyphs_[ch];
        if (!slot) slot = std::make_unique<Glyph>(made_ ? unpack(made_->glyphs[ch], made_->bits) : render(ch));
        return *slot;
    }

    bool made() const { return made_ != nullptr; }
    bool face_open() const { return face_ != nullptr; }
    void close() {
        if (!face_) return;
        freetype().FT_Done_Face(face_);
        face_ = nullptr;
    }

    Glyph render(unsigned char ch) {
        Glyph g;
        char32_t code = machine::cp1252_to_unicode(ch);
        FT_Face f = face();
        if (!f) return g;
        if (freetype().FT_Load_Char(f, code, load_flags(settings_.hinting)) != 0) return g;
        FT_GlyphSlot slot = f->glyph;
        // The advance is the fitted outline's, whatever the rendering: it is what the hinting
        // mode changes about extents.
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && freetype().FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            return g;
        g.advance = int((slot->advance.x + 32) >> 6);
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_MONO || bm.width == 0 || bm.rows == 0) return g;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(bm.width);
        g.rows = int(bm.rows);
        unpack_rows(bm.buffer, bm.pitch, g);
        return g;
    }

private:
    FT_Face face() {
        if (!face_) {
            BRINDLOW_TRACE(fonts, "%s%s%s, %s hinting, em %d: rendered by the engine", settings_.family.c_str(),
                           bold_ ? " bold" : "", italic_ ? " italic" : "", hinting_name(settings_.hinting), m_.ppem);
            face_ = open_face(settings_.family, bold_, italic_);
            if (face_) freetype().FT_Set_Pixel_Sizes(face_, 0, FT_UInt(m_.ppem));
        }
        return face_;
    }

    FaceSettings settings_;
    bool bold_;
    bool italic_;
    FT_Face face_ = nullptr;
    const MadeSize* made_ = nullptr;
    Metrics m_;
    std::array<std::unique_ptr<Glyph>, 256> glyphs_;  // a font draws a few dozen of them
};

// A strike of the project's own: everything is drawn already, so no face is ever opened.
class StrikeFont final : public Font {
public:
    StrikeFont(const Strike& strike, const FaceUnits& u) : strike_(strike) {
        m_.ppem = strike.char_height;
        m_.ascent = strike.ascent;
        m_.descent = strike.descent;
        m_.height = strike.ascent + strike.descent;
        m_.internal_leading = m_.height - strike.char_height;
        m_.ave_char_width = entry('x').advance;  // as a raster font reports it
        for (int ch = 0x20; ch <= 0xFF; ++ch) m_.max_char_width = std::max<int>(m_.max_char_width, entry(ch).advance);
        int offset = scale(-u.underline_position, m_.ppem, u.upem);
        m_.underline_offset = std::max(1, std::min(offset, std::max(1, m_.descent)));
        m_.underline_thickness = std::max(1, scale(u.underline_thickness, m_.ppem, u.upem));
        m_.weight = strike.bold ? 700 : 400;
    }

    const Metrics& metrics() const override { return m_; }

    const Glyph& glyph(unsigned char ch) override {
        std::unique_ptr<Glyph>& slot = glyphs_[ch];
        if (!slot) slot = std::make_unique<Glyph>(unpack(entry(ch), strike_.bits));
        return *slot;
    }

private:
    // Characters below the space have no glyph; they take the space's.
    const StrikeGlyph& entry(int ch) const { return strike_.glyphs[std::max(ch, 0x20) - 0x20]; }

    const Strike& strike_;
    Metrics m_;
    std::array<std::unique_ptr<Glyph>, 256> glyphs_;
};

std::shared_ptr<Font> strike_font(const FaceSettings& settings, const FontRequest& request, bool bold) {
    if (!settings.own_strikes || request.italic || request.height >= 0) return nullptr;
    const Strike* strike = own_strike(bold, -request.height);
    if (!strike) return nullptr;
    static std::map<const Strike*, std::shared_ptr<StrikeFont>> made;
    std::shared_ptr<StrikeFont>& slot = made[strike];
    if (!slot) slot = std::make_shared<StrikeFont>(*strike, units_for(settings.family, bold, false));
    BRINDLOW_TRACE(fonts, "\"%s\" height %d weight %d: own strike%s, em %d, cell %d", request.face.c_str(),
                   request.height, request.weight, bold ? " bold" : "", strike->char_height, slot->metrics().height);
    return slot;
}

// Every font made, kept for the life of the program: equal requests share one, and releasing the
// faces goes through all of them.
using FontKey = std::tuple<std::string, Hinting, bool, bool, int>;  // family, hinting, bold, italic, ppem
std::map<FontKey, std::shared_ptr<FreeTypeFont>>& fonts() {
    static std::map<FontKey, std::shared_ptr<FreeTypeFont>> cache;
    return cache;
}

}  // namespace

int Font::text_width(std::string_view text) {
    int w = 0;
    for (char c : text) w += glyph(static_cast<unsigned char>(c)).advance;
    return w;
}

static int ppem_for_height(const std::string& family, int height, bool bold, bool italic) {
    if (height == 0) return default_char_height;
    if (height < 0) return std::min(-height, max_ppem);
    // A cell height: the largest em whose cell still fits, as the font mapper picks it.
    const FaceUnits& u = units_for(family, bold, italic);
    int h = std::min(height, max_ppem);
    int ppem = std::max(1, int(double(h) * u.upem / std::max(1, u.win_ascent + u.win_descent)) + 1);
    while (ppem > 1 && cell_height(u, ppem) > h) --ppem;
    return ppem;
}

const char* hinting_name(Hinting hinting) {
    switch (hinting) {
    case Hinting::none: return "none";
    case Hinting::light: return "light";
    case Hinting::normal: return "normal";
    case Hinting::autohint: return "auto-hinter";
    case Hinting::mono: return "monochrome";
    }
    return "?";
}

FaceSettings face_settings(std::string_view face_name) {
    // Measured by tools/font_extents against the extents the forms were laid out for; the table
    // and the reasons are in docs/fonts.md. No packaged face meets those extents, so the sizes the
    // forms use are strikes of our own; between them Liberation Sans keeps the cells nearest to
    // the forms', and fitting its outlines only vertically keeps the design's advances, which the
    // full monochrome hinting widens by up to a pixel a letter. "System" has no widths to meet,
    // only the cells of the forms' stored text heights, which Liberation Sans has at any hinting.
    if (face_name == "System") return {"Liberation Sans", Hinting::mono, false};
    return {"Liberation Sans", Hinting::light, true};
}

std::shared_ptr<Font> open(const FaceSettings& settings, const FontRequest& request) {
    bool bold = request.weight >= 600;
    if (std::shared_ptr<Font> strike = strike_font(settings, request, bold)) return strike;
    // A family that is missing is drawn with its stand-in; the cache knows it by that name.
    FaceSettings got{face_for(settings.family, bold, request.italic).family, settings.hinting};
    int ppem = ppem_for_height(got.family, request.height, bold, request.italic);
    std::shared_ptr<FreeTypeFont>& slot = fonts()[FontKey{got.family, got.hinting, bold, request.italic, ppem}];
    if (!slot) slot = std::make_shared<FreeTypeFont>(got, bold, request.italic, ppem);
    BRINDLOW_TRACE(fonts, "\"%s\" height %d weight %d%s: %s%s, %s hinting, em %d, cell %d (%s)%s", request.face.c_str(),
                   request.height, request.weight, request.italic ? " italic" : "", got.family.c_str(),
                   bold ? " bold" : "", hinting_name(got.hinting), ppem, slot->metrics().height,
                   face_for(got.family, bold, request.italic).path.c_str(), slot->made() ? ", glyphs made at build time" : "");
    return slot;
}

std::shared_ptr<Font> open(const FontRequest& request) { return open(face_settings(request.face), request); }

std::vector<Glyph> engine_glyphs(const FaceSettings& settings, bool bold, bool italic, int ppem) {
    FaceSettings got{face_for(settings.family, bold, italic).family, settings.hinting};
    FreeTypeFont font(got, bold, italic, ppem, false);
    std::vector<Glyph> glyphs;
    for (int ch = 0; ch <= 0xFF; ++ch) glyphs.push_back(font.render(static_cast<unsigned char>(ch)));
    return glyphs;
}

bool installed(const std::string& family) { return family_installed(family); }

std::string face_file(std::string_view face_name, bool bold, bool italic) {
    return face_for(face_settings(face_name).family, bold, italic).path;
}

bool release_faces() {
    if (!ft_library) return false;
    for (auto& [key, font] : fonts()) font->close();
    freetype().FT_Done_FreeType(ft_library);
    ft_library = nullptr;
    unload_freetype();
    return true;
}

std::size_t forget_fonts() {
    return std::size_t(std::erase_if(fonts(), [](const auto& f) { return f.second.use_count() == 1; }));
}

std::size_t open_face_count() {
    return std::size_t(std::count_if(fonts().begin(), fonts().end(), [](const auto& f) { return f.second->face_open(); }));
}

// FreeType is loaded only through library() and unloaded only with ft_library.
bool engine_loaded() { return ft_library != nullptr; }

}  // namespace machine::fonts
