// Taking the glyphs made at build time only where the engine would render the same pixels.
#include "system/machine/fonts/MadeGlyphs.h"

#include <sys/stat.h>

#include <cstdlib>

namespace machine::fonts {

// The face file is known by its tables (FaceUnits::identity, read with the metrics at no extra
// system call); the engine by the file its soname led the loader to at build time, one stat here.
// A package upgrade of either replaces the file, and so changes the table directory or the
// library's size and time; a font of the user's that takes the family is another file. The
// library is not opened to be asked its version: that is the load this is here to spare. The
// loader's search is the default one only without LD_LIBRARY_PATH and LD_PRELOAD (the tool makes
// nothing when either is set), and FREETYPE_PROPERTIES can change how the engine hints.
bool engine_is_the_builds(const MadeGlyphs& table) {
    if (!table.engine_file || !*table.engine_file || engine_set_by_environment()) return false;
    std::optional<FileStamp> now = file_stamp(table.engine_file);
    return now && *now == FileStamp{table.engine_size, table.engine_mtime_ns};
}

std::optional<FileStamp> file_stamp(const char* path) {
    struct stat st {};
    if (stat(path, &st) != 0) return std::nullopt;
    return FileStamp{(long long)st.st_size, (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

const char* engine_set_by_environment() {
    for (const char* name : {"LD_LIBRARY_PATH", "LD_PRELOAD", "FREETYPE_PROPERTIES"}) {
        const char* value = std::getenv(name);
        if (value && *value) return name;
    }
    return nullptr;
}

const MadeSize* made_size(const std::string& family, Hinting hinting, bool bold, bool italic, int ppem,
                          std::uint64_t face_identity) {
    if (face_identity == 0 || made_glyphs.size_count == 0) return nullptr;
    const MadeSize* found = nullptr;
    for (std::size_t i = 0; i < made_glyphs.size_count && !found; ++i) {
        const MadeSize& s = made_glyphs.sizes[i];
        const MadeFace& f = made_glyphs.faces[s.face];
        if (s.ppem == ppem && s.hinting == hinting && f.bold == bold && f.italic == italic && family == f.family)
            found = &s;
    }
    if (!found || made_glyphs.faces[found->face].identity != face_identity) return nullptr;
    // Checked once, at the first size that is there: the engine does not change under a running program.
    static const bool engine_same = engine_is_the_builds(made_glyphs);
    return engine_same ? found : nullptr;
}

}  // namespace machine::fonts
