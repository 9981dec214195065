// Writing runs of glyphs as the fonts' tables.
#include "tools/GlyphTables.h"

namespace tools {

// Prints glyph data as C++ source: the head opens two namespaces, which the caller has to close,
// and each run then adds one pair of arrays.
void write_table_head(std::FILE* out, const char* first_line, const char* header) {
    std::fprintf(out, "// %s\n#include \"%s\"\n\nnamespace machine::fonts {\nnamespace {\n\n", first_line, header);
}

void write_glyph_run(std::FILE* out, std::size_t n, const std::vector<TableGlyph>& glyphs) {
    std::fprintf(out, "const std::uint8_t bits_%zu[] = {", n);
    std::size_t count = 0;
    // The counter runs on across glyphs, so lines break after 16 bytes, not at glyph boundaries.
    for (const TableGlyph& g : glyphs)
        for (std::uint8_t b : g.packed) std::fprintf(out, "%s0x%02x,", count++ % 16 ? "" : "\n    ", b);
    // The closing 0 keeps the array from being empty and lies past all the rows, so no offset
    // changes.
    std::fprintf(out, "\n    0};\n\nconst StrikeGlyph glyphs_%zu[] = {\n", n);
    std::size_t offset = 0;
    for (const TableGlyph& g : glyphs) {
        std::fprintf(out, "    {%d, %d, %d, %d, %d, %zu},\n", g.advance, g.left, g.top, g.width, g.rows, offset);
        // Must follow the same glyph order as the bytes above: packed sizes 7 and 14 give offsets
        // 0 and 7.
        offset += g.packed.size();
    }
    std::fprintf(out, "};\n\n");
}

}  // namespace tools
