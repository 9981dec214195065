// Finding the sans face's files through fontconfig: Liberation Sans, else DejaVu Sans.
#include "system/machine/fonts/FontFiles.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace machine::fonts {
namespace {

// The face must really be the family asked for: fontconfig answers every query with something.
bool match(const char* family, bool bold, bool italic, FaceFile& out) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return false;
    bool ok = false;
    FcChar8* got_family = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(found, FC_FAMILY, 0, &got_family) == FcResultMatch &&
        FcStrCmpIgnoreCase(got_family, reinterpret_cast<const FcChar8*>(family)) == 0 &&
        FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        if (FcPatternGetInteger(found, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        out.path = reinterpret_cast<const char*>(file);
        out.index = index;
        ok = true;
    }
    FcPatternDestroy(found);
    return ok;
}

FaceFile find(bool bold, bool italic) {
    static bool warned = false;
    FaceFile face;
    if (match("Liberation Sans", bold, italic, face)) return face;
    if (!warned) {
        std::fputs("brindlow: Liberation Sans is not installed (fonts-liberation2); "
                   "text is drawn with DejaVu Sans and is wider and taller\n", stderr);
        warned = true;
    }
    if (match("DejaVu Sans", bold, italic, face)) return face;
    std::fputs("brindlow: no sans face found (install fonts-liberation2)\n", stderr);
    std::exit(1);
}

}  // namespace

const FaceFile& face_for(bool bold, bool italic) {
    // Every style is looked up in one go and fontconfig is then handed back: its configuration and
    // caches would otherwise stay resident for the life of a program that needs four file names.
    static const auto faces = [] {
        std::array<std::array<FaceFile, 2>, 2> all;
        for (int b = 0; b < 2; ++b)
            for (int i = 0; i < 2; ++i) all[b][i] = find(b != 0, i != 0);
        FcFini();
        return all;
    }();
    return faces[bold][italic];
}

}  // namespace machine::fonts
