// A face's design units, read from its font file's own tables without the font engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace machine::fonts {

// What decides a face's whole-pixel metrics at every size, in font units, as FreeType reports them.
struct FaceUnits {
    int upem = 2048;
    int win_ascent = 0;
    int win_descent = 0;
    int hhea_ascender = 0;
    int hhea_descender = 0;
    int line_gap = 0;
    int avg_char_width = 0;
    int max_advance = 0;
    int underline_position = 0;  // FreeType's: the post table's position less half the thickness
    int underline_thickness = 0;
    // What tells this file from another: a digest of the table directory (every table's checksum,
    // offset and length) and the head table's whole-file checksum, all read here anyway, so that
    // glyphs made at build time from one file are never taken for another's. 0 when unknown.
    std::uint64_t identity = 0;
};

// The units of the face at `index` of an OpenType or TrueType file (or collection); nothing when
// the file is not one or lacks the head, hhea or post table, and the engine must be asked.
std::optional<FaceUnits> read_face_units(const std::string& path, int index);

}  // namespace machine::fonts
