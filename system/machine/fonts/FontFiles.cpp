// Finding the sans face's files through fontconfig: Liberation Sans, else DejaVu Sans.
#include "system/machine/fonts/FontFiles.h"

#include "system/machine/fonts/FontLibraries.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace machine::fonts {
namespace {

// The face must really be the family asked for: fontconfig answers every query with something.
bool match(const char* family, bool bold, bool italic, FaceFile& out) {
    const FontconfigCalls& fc = fontconfig();
    FcPattern* pattern = fc.FcPatternCreate();
    fc.FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    fc.FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fc.FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    fc.FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    fc.FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    fc.FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = fc.FcFontMatch(nullptr, pattern, &result);
    fc.FcPatternDestroy(pattern);
    if (!found) return false;
    bool ok = false;
    FcChar8* got_family = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (fc.FcPatternGetString(found, FC_FAMILY, 0, &got_family) == FcResultMatch &&
        fc.FcStrCmpIgnoreCase(got_family, reinterpret_cast<const FcChar8*>(family)) == 0 &&
        fc.FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        if (fc.FcPatternGetInteger(found, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        out.path = reinterpret_cast<const char*>(file);
        out.index = index;
        ok = true;
    }
    fc.FcPatternDestroy(found);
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
        fontconfig().FcFini();
        unload_fontconfig();
        return all;
    }();
    return faces[bold][italic];
}

}  // namespace machine::fonts
