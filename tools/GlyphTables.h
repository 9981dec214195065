// Writing runs of monochrome glyphs as the C++ tables the fonts keep them in (StrikeGlyph entries and packed rows), for the generators of the strikes and of the made glyphs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace tools {

// One glyph as a table holds it: its placement and its rows of (width + 7) / 8 bytes, most
// significant bit first.
struct TableGlyph {
    int advance = 0, left = 0, top = 0, width = 0, rows = 0;
    std::vector<std::uint8_t> packed;
};

// The file's first line, the header it includes and the opening of machine::fonts and of an
// unnamed namespace for the runs.
void write_table_head(std::FILE* out, const char* first_line, const char* header);

// bits_N, every glyph's rows one after the other, and glyphs_N, each glyph's entry with the
// offset of its rows in bits_N.
void write_glyph_run(std::FILE* out, std::size_t n, const std::vector<TableGlyph>& glyphs);

}  // namespace tools
