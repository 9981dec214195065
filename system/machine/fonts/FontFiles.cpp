// Finding the faces' files through fontconfig, with Liberation Sans and DejaVu Sans to stand in.
#include "system/machine/fonts/FontFiles.h"

#include "system/machine/fonts/FontLibraries.h"
#include "system/machine/fonts/Fonts.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace machine::fonts {
namespace {

// The Debian package of each family that a form's face may be mapped to, for the message.
const char* package_of(const std::string& family) {
    static const std::map<std::string, const char*> packages = {
        {"Liberation Sans", "fonts-liberation2"}, {"Arimo", "fonts-croscore"},
        {"DejaVu Sans", "fonts-dejavu-core"},     {"FreeSans", "fonts-freefont-ttf"},
        {"Carlito", "fonts-crosextra-carlito"},   {"Noto Sans", "fonts-noto-core"}};
    auto it = packages.find(family);
    return it == packages.end() ? "its package" : it->second;
}

// The face must really be the family asked for: fontconfig answers every query with something.
bool match(const std::string& family, bool bold, bool italic, FaceFile& out) {
    const FontconfigCalls& fc = fontconfig();
    FcPattern* pattern = fc.FcPatternCreate();
    fc.FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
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
        fc.FcStrCmpIgnoreCase(got_family, reinterpret_cast<const FcChar8*>(family.c_str())) == 0 &&
        fc.FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        if (fc.FcPatternGetInteger(found, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        out.family = family;
        out.path = reinterpret_cast<const char*>(file);
        out.index = index;
        ok = true;
    }
    fc.FcPatternDestroy(found);
    return ok;
}

FaceFile find(const std::string& family, bool bold, bool italic) {
    static std::set<std::string> warned;
    FaceFile face;
    if (match(family, bold, italic, face)) return face;
    for (const char* stand_in : {"Liberation Sans", "DejaVu Sans"}) {
        if (family == stand_in || !match(stand_in, bold, italic, face)) continue;
        if (warned.insert(family).second)
            std::fprintf(stderr, "brindlow: %s is not installed (%s); text is drawn with %s and takes other sizes\n",
                         family.c_str(), package_of(family), stand_in);
        return face;
    }
    std::fprintf(stderr, "brindlow: no sans face found (install %s)\n", package_of(family));
    std::exit(1);
}

void hand_back_fontconfig() {
    fontconfig().FcFini();
    unload_fontconfig();
}

}  // namespace

const FaceFile& face_for(const std::string& family, bool bold, bool italic) {
    using Key = std::tuple<std::string, bool, bool>;
    static std::map<Key, FaceFile> faces;
    auto it = faces.find(Key{family, bold, italic});
    if (it != faces.end()) return it->second;
    // Every style of the family, and of the forms' faces, is looked up in one go and fontconfig is
    // then handed back: its configuration and caches would otherwise stay resident for the life of
    // a program that needs a handful of file names.
    std::vector<std::string> families = {family, face_settings("MS Sans Serif").family, face_settings("System").family};
    for (const std::string& f : families)
        for (int b = 0; b < 2; ++b)
            for (int i = 0; i < 2; ++i)
                if (!faces.count(Key{f, b != 0, i != 0})) faces[Key{f, b != 0, i != 0}] = find(f, b != 0, i != 0);
    hand_back_fontconfig();
    return faces.at(Key{family, bold, italic});
}

bool family_installed(const std::string& family) {
    FaceFile regular, bold;
    bool ok = match(family, false, false, regular) && match(family, true, false, bold);
    hand_back_fontconfig();
    return ok;
}

}  // namespace machine::fonts
