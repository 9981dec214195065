// Glyphs of the outline faces rendered by the engine at build time, for the sizes the forms use at the usual screen resolutions.
#pragma once

#include "system/machine/fonts/Fonts.h"
#include "system/machine/fonts/OwnStrikes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace machine::fonts {

// One style of a family as the build found it: the pixels were rendered from this file.
struct MadeFace {
    const char* family;
    bool bold;
    bool italic;
    std::uint64_t identity;  // FaceUnits::identity of the file
};

// Every glyph 0x00..0xFF of one face at one em, fitted as `hinting` fits it.
struct MadeSize {
    std::uint16_t face;  // into MadeGlyphs::faces
    Hinting hinting;
    std::uint16_t ppem;
    const StrikeGlyph* glyphs;  // 256 of them
    const std::uint8_t* bits;   // packed as the strikes' are
};

// The engine's pixels depend on the engine as much as on the face: the library the build's
// renderer loaded by its soname, known by the file the loader found and that file's size and
// modification time.
struct MadeGlyphs {
    const char* engine_file;  // empty when the build could not render: then nothing is made
    long long engine_size;
    long long engine_mtime_ns;
    const MadeFace* faces;
    std::size_t face_count;
    const MadeSize* sizes;
    std::size_t size_count;
};

// Written by tools/make_glyphs into the build folder; the tool itself links an empty one, so that
// everything it renders comes from the engine.
extern const MadeGlyphs made_glyphs;

// The made glyphs of a face at an em, or null when they are not there or the keys do not hold:
// the face file is another one, or the engine that would be loaded is not the one that made them.
const MadeSize* made_size(const std::string& family, Hinting hinting, bool bold, bool italic, int ppem,
                          std::uint64_t face_identity);

// What decides whether made glyphs are the engine's here: the loader's search may find another
// library, and FreeType's properties from the environment change its hinting.
bool engine_is_the_builds(const MadeGlyphs& table);

// The engine's file besides its name: a package upgrade replaces the file, and with it its size
// and modification time. Nothing when the file cannot be looked at.
struct FileStamp {
    long long size = 0;
    long long mtime_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> file_stamp(const char* path);

// The first of LD_LIBRARY_PATH, LD_PRELOAD and FREETYPE_PROPERTIES that is set, or null: each
// makes the engine loaded here, or its hinting, the environment's own rather than the build's.
const char* engine_set_by_environment();

}  // namespace machine::fonts
