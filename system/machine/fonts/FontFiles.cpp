// Finding the sans face's files through fontconfig, without letting it write its caches: Liberation Sans, else DejaVu Sans.
#include "system/machine/fonts/FontFiles.h"

#include "system/machine/fonts/FontLibraries.h"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace machine::fonts {
namespace {

constexpr const char* Families[] = {"Liberation Sans", "DejaVu Sans"};

const FcChar8* fc_string(const char* s) { return reinterpret_cast<const FcChar8*>(s); }

// fontconfig's own start (the default configuration that FcFontMatch(nullptr, …) builds) scans
// every font folder that has no valid cache and writes the cache it made: into
// ~/.cache/fontconfig, created for it, or for root into /var/cache/fontconfig. A program that
// writes nothing cannot let it. So the configuration is only parsed, and the font list is put
// together here: from each folder's cache where one is valid, as fontconfig reads it, and from a
// scan in memory of the folders that have none, as fontconfig would have scanned them, only not
// written. Only the faces of the families looked for are kept.
class Candidates {
public:
    explicit Candidates(FcConfig* config) : fc_(fontconfig()), config_(config), set_(fc_.FcFontSetCreate()) {
        FcStrList* dirs = fc_.FcConfigGetFontDirs(config_);
        while (FcChar8* dir = fc_.FcStrListNext(dirs)) visit(reinterpret_cast<const char*>(dir));
        fc_.FcStrListDone(dirs);
    }
    ~Candidates() { fc_.FcFontSetDestroy(set_); }
    Candidates(const Candidates&) = delete;
    Candidates& operator=(const Candidates&) = delete;

    FcFontSet* set() { return set_; }

private:
    void visit(const std::string& dir) {
        if (!visited_.insert(dir).second) return;
        if (FcCache* cache = fc_.FcDirCacheLoad(fc_string(dir.c_str()), config_, nullptr)) {
            FcFontSet* fonts = fc_.FcCacheCopySet(cache);
            if (fonts) {
                for (int i = 0; i < fonts->nfont; ++i) keep(fonts->fonts[i]);
                fc_.FcFontSetDestroy(fonts);
            }
            for (int i = 0, n = fc_.FcCacheNumSubdir(cache); i < n; ++i)
                visit(reinterpret_cast<const char*>(fc_.FcCacheSubdir(cache, i)));
            // A face kept holds its cache; the others' caches go at once, so the start-up's high
            // water stays a megabyte lower than with every folder's cache mapped.
            fc_.FcDirCacheUnload(cache);
            return;
        }
        DIR* d = opendir(dir.c_str());
        if (!d) return;
        std::vector<std::string> files, subdirs;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.empty() || name[0] == '.') continue;
            std::string path = dir + "/" + name;
            struct stat st {};
            if (stat(path.c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode))
                subdirs.push_back(path);
            else if (S_ISREG(st.st_mode))
                files.push_back(path);
        }
        closedir(d);
        FcFontSet* scanned = fc_.FcFontSetCreate();
        for (const std::string& file : files)
            fc_.FcFreeTypeQueryAll(fc_string(file.c_str()), static_cast<unsigned>(-1), nullptr, nullptr, scanned);
        for (int i = 0; i < scanned->nfont; ++i) keep(scanned->fonts[i]);
        fc_.FcFontSetDestroy(scanned);
        for (const std::string& sub : subdirs) visit(sub);
    }

    void keep(FcPattern* font) {
        FcChar8* family = nullptr;
        for (int n = 0; fc_.FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n)
            for (const char* wanted : Families)
                if (fc_.FcStrCmpIgnoreCase(family, fc_string(wanted)) == 0) {
                    fc_.FcPatternReference(font);
                    fc_.FcFontSetAdd(set_, font);
                    return;
                }
    }

    const FontconfigCalls& fc_;
    FcConfig* config_;
    FcFontSet* set_;
    std::set<std::string> visited_;
};

// The face must really be the family asked for: fontconfig answers every query with something.
bool match(FcConfig* config, FcFontSet* fonts, const char* family, bool bold, bool italic, FaceFile& out) {
    const FontconfigCalls& fc = fontconfig();
    FcPattern* pattern = fc.FcPatternCreate();
    fc.FcPatternAddString(pattern, FC_FAMILY, fc_string(family));
    fc.FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fc.FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    fc.FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    fc.FcConfigSubstitute(config, pattern, FcMatchPattern);
    fc.FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = fonts->nfont > 0 ? fc.FcFontSetMatch(config, &fonts, 1, pattern, &result) : nullptr;
    fc.FcPatternDestroy(pattern);
    if (!found) return false;
    bool ok = false;
    FcChar8* got_family = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (fc.FcPatternGetString(found, FC_FAMILY, 0, &got_family) == FcResultMatch &&
        fc.FcStrCmpIgnoreCase(got_family, fc_string(family)) == 0 &&
        fc.FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        if (fc.FcPatternGetInteger(found, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        out.path = reinterpret_cast<const char*>(file);
        out.index = index;
        ok = true;
    }
    fc.FcPatternDestroy(found);
    return ok;
}

FaceFile find(FcConfig* config, FcFontSet* fonts, bool bold, bool italic) {
    static bool warned = false;
    FaceFile face;
    if (match(config, fonts, Families[0], bold, italic, face)) return face;
    if (!warned) {
        std::fputs("brindlow: Liberation Sans is not installed (fonts-liberation2); "
                   "text is drawn with DejaVu Sans and is wider and taller\n", stderr);
        warned = true;
    }
    if (match(config, fonts, Families[1], bold, italic, face)) return face;
    std::fputs("brindlow: no sans face found (install fonts-liberation2)\n", stderr);
    std::exit(1);
}

}  // namespace

const FaceFile& face_for(bool bold, bool italic) {
    // Every style is looked up in one go and fontconfig is then handed back: its configuration and
    // caches would otherwise stay resident for the life of a program that needs four file names.
    static const auto faces = [] {
        const FontconfigCalls& fc = fontconfig();
        std::array<std::array<FaceFile, 2>, 2> all;
        FcConfig* config = fc.FcConfigCreate();
        // The user's and the system's configuration, as fontconfig itself would read it.
        fc.FcConfigParseAndLoad(config, nullptr, FcTrue);
        {
            Candidates candidates(config);
            for (int b = 0; b < 2; ++b)
                for (int i = 0; i < 2; ++i) all[b][i] = find(config, candidates.set(), b != 0, i != 0);
        }
        fc.FcConfigDestroy(config);
        fc.FcFini();
        unload_fontconfig();
        return all;
    }();
    return faces[bold][italic];
}

}  // namespace machine::fonts
