// The Fonts service: metrics and monochrome glyph bitmaps of installed faces, sized by Windows' rules.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace machine::fonts {

// What GDI asks for, in the terms of a LOGFONT.
struct FontRequest {
    int height = 0;      // negative: character height (em) in pixels; positive: cell height; 0: default
    int weight = 400;    // 100..900; 600 and above take the bold face
    bool italic = false;
    std::string face;    // the name a form asks for; face_settings() says what it is drawn with
};

// How FreeType fits outlines to the pixel grid before they are rendered in one bit per pixel. It
// decides the whole-pixel advances, and so every text extent.
enum class Hinting { none, light, normal, autohint, mono };
const char* hinting_name(Hinting hinting);

// An installed family (as fontconfig names it) and how its glyphs are fitted.
struct FaceSettings {
    std::string family;
    Hinting hinting = Hinting::mono;
    // The project's own bitmap strikes (OwnStrikes.h) at the sizes they are drawn for; the
    // family's outlines at every other size.
    bool own_strikes = false;
    friend bool operator==(const FaceSettings&, const FaceSettings&) = default;
};

// What a face name of the forms is drawn with: "MS Sans Serif" and "System" each have a face
// measured against the extents the forms were laid out for (docs/fonts.md); any other name takes
// the one of "MS Sans Serif".
FaceSettings face_settings(std::string_view face_name);

// Whole-pixel metrics, as Windows reports them for a TrueType face.
struct Metrics {
    int ppem = 0;              // em size in pixels
    int height = 0;            // ascent + descent: the cell height
    int ascent = 0;            // round(usWinAscent * ppem / upem)
    int descent = 0;           // round(usWinDescent * ppem / upem)
    int internal_leading = 0;  // height - ppem
    int external_leading = 0;  // the hhea line gap beyond the Windows cell, never negative
    int ave_char_width = 0;    // OS/2 xAvgCharWidth scaled
    int max_char_width = 0;    // widest advance
    int underline_offset = 1;  // rows below the baseline to the first underline row (1 = the row just below)
    int underline_thickness = 1;
    int weight = 400;
    bool italic = false;
};

// One glyph in 1 bit per pixel, unpacked to one byte per pixel (0 or 1), rows top-down.
struct Glyph {
    int advance = 0;  // whole pixels
    int left = 0;     // pen position to the first column
    int top = 0;      // baseline to the first row, upwards positive
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> bits;
    bool ink(int x, int y) const { return bits[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0; }
};

// A face at one pixel size. Glyphs are rendered once and cached; the reference stays valid for the
// lifetime of the Font.
class Font {
public:
    virtual ~Font() = default;
    virtual const Metrics& metrics() const = 0;
    // ch is a Windows-1252 character.
    virtual const Glyph& glyph(unsigned char ch) = 0;
    int text_width(std::string_view text);
};

// The font for a request; equal requests share one Font. Never null: when no face can be opened at
// all, the program cannot draw text and ends with a message.
std::shared_ptr<Font> open(const FontRequest& request);
// The same with the face chosen by the caller (the measuring tool); request.face is not looked at.
// A family that is not installed falls back as a form's face does.
std::shared_ptr<Font> open(const FaceSettings& settings, const FontRequest& request);
// Every glyph 0x00..0xFF of an installed family's face at an em, as the engine renders it now,
// whatever the build made: for the tool that makes them and the test that compares the two.
std::vector<Glyph> engine_glyphs(const FaceSettings& settings, bool bold, bool italic, int ppem);
// Whether fontconfig has the family itself in both upright styles, not a substitute.
bool installed(const std::string& family);

// Closes the face files of every font and unloads FreeType; their metrics and rendered glyphs stay,
// and a glyph not yet rendered loads it and opens its face again. The host calls it before it sleeps.
// True when there was anything to let go.
bool release_faces();
// Drops the fonts that no caller holds, their rendered glyphs with them, so that a benchmark's
// every repetition renders from nothing. Returns how many went.
std::size_t forget_fonts();
std::size_t open_face_count();  // for tests
bool engine_loaded();            // for tests: FreeType is in memory

// The file of the face a form's face name is drawn with, for diagnostics and tests.
std::string face_file(std::string_view face_name, bool bold, bool italic);

}  // namespace machine::fonts
