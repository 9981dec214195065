// The project's own bitmap strikes of "MS Sans Serif" at the sizes the forms were laid out with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace machine::fonts {

// One glyph of a strike; its rows are packed most significant bit first, each row starting on a byte.
struct StrikeGlyph {
    std::int8_t advance;
    std::int8_t left;  // pen position to the first column
    std::int8_t top;   // baseline to the first row, upwards positive
    std::uint8_t width;
    std::uint8_t rows;
    std::uint32_t offset;  // into the strike's bits
};

// A face drawn at one size: a character height and the cell around it, for the Windows-1252
// characters 0x20 to 0xFF.
struct Strike {
    bool bold;
    int char_height;
    int ascent;
    int descent;
    const StrikeGlyph* glyphs;  // 224 of them, from 0x20
    const std::uint8_t* bits;
};

// The strike for a style at a character height, or null: other sizes are drawn from outlines.
const Strike* own_strike(bool bold, int char_height);

}  // namespace machine::fonts
