// Finding the faces' files where Debian's packages put them, else through fontconfig without letting it write its caches, with Liberation Sans and DejaVu Sans to stand in.
#include "system/machine/fonts/FontFiles.h"

#include "system/machine/fonts/FontLibraries.h"
#include "system/machine/fonts/Fonts.h"

#include <dirent.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace machine::fonts {
namespace {

constexpr const char* StandIns[] = {"Liberation Sans", "DejaVu Sans"};

// Where fonts-liberation2 and fonts-dejavu-core put the styles of the families a form's face is
// drawn with. Asking fontconfig for them means parsing its whole configuration and reading every
// folder's cache, more than a thousand system calls and a megabyte at start-up, to learn these
// names; a file that is not there, or a user with fonts of their own, still has it asked.
struct KnownFace {
    const char* family;
    bool bold, italic;
    const char* path;
};
constexpr KnownFace KnownFaces[] = {
    {"Liberation Sans", false, false, "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
    {"Liberation Sans", true, false, "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"},
    {"Liberation Sans", false, true, "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf"},
    {"Liberation Sans", true, true, "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf"},
    {"DejaVu Sans", false, false, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"DejaVu Sans", true, false, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
};

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Fonts or a font configuration of the user's own may give a family another file (fontconfig
// prefers the user's folders), so then fontconfig is asked after all.
bool user_may_choose_otherwise() {
    static const bool may = [] {
        if (std::getenv("FONTCONFIG_FILE") || std::getenv("FONTCONFIG_PATH")) return true;
        const char* home_env = std::getenv("HOME");
        std::string home = home_env ? home_env : "";
        auto xdg = [&](const char* name, const char* fallback) {
            const char* v = std::getenv(name);
            return v && *v ? std::string(v) : home + fallback;
        };
        std::vector<std::string> places = {xdg("XDG_DATA_HOME", "/.local/share") + "/fonts",
                                           xdg("XDG_CONFIG_HOME", "/.config") + "/fontconfig"};
        if (!home.empty())
            for (const char* p : {"/.fonts", "/.fonts.conf", "/.fonts.conf.d"}) places.push_back(home + p);
        for (const std::string& p : places)
            if (exists(p)) return true;
        return false;
    }();
    return may;
}

const char* known_file(const std::string& family, bool bold, bool italic) {
    for (const KnownFace& k : KnownFaces)
        if (family == k.family && bold == k.bold && italic == k.italic && access(k.path, R_OK) == 0) return k.path;
    return nullptr;
}

const char* known_place(const std::string& family, bool bold, bool italic) {
    return user_may_choose_otherwise() ? nullptr : known_file(family, bold, italic);
}

// Without fontconfig, only where the packages put them.
bool match_known(const std::string& family, bool bold, bool italic, FaceFile& out) {
    const char* path = known_file(family, bold, italic);
    if (path) out = FaceFile{family, path, 0};
    return path != nullptr;
}

const FcChar8* fc_string(const char* s) { return reinterpret_cast<const FcChar8*>(s); }

// The families a form's face is drawn with are TrueType or OpenType outlines. A folder without a
// cache is read here at every start, and the X server's bitmap folders and the Type 1 ones hold
// hundreds of files (X11's misc folder alone took 3 s of CPU to query face by face), none of
// which could be the face looked for.
bool outline_file(const std::string& name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == "ttf" || ext == "otf" || ext == "ttc" || ext == "otc";
}

// fontconfig's own start (the default configuration that FcFontMatch(nullptr, …) builds) scans
// every font folder that has no valid cache and writes the cache it made: into
// ~/.cache/fontconfig, created for it, or for root into /var/cache/fontconfig. A program that
// writes nothing cannot let it. So the configuration is only parsed, and the font list is put
// together here: from each folder's cache where one is valid, as fontconfig reads it, and from a
// scan in memory of the outline files of the folders that have none, as fontconfig would have
// scanned them, only not written. Only the faces of the families looked for are kept.
class Candidates {
public:
    Candidates(FcConfig* config, std::vector<std::string> families)
        : fc_(fontconfig()), config_(config), families_(std::move(families)), set_(fc_.FcFontSetCreate()) {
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
            else if (S_ISREG(st.st_mode) && outline_file(name))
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
            for (const std::string& wanted : families_)
                if (fc_.FcStrCmpIgnoreCase(family, fc_string(wanted.c_str())) == 0) {
                    fc_.FcPatternReference(font);
                    fc_.FcFontSetAdd(set_, font);
                    return;
                }
    }

    const FontconfigCalls& fc_;
    FcConfig* config_;
    std::vector<std::string> families_;
    FcFontSet* set_;
    std::set<std::string> visited_;
};

// fontconfig's configuration, only parsed, and the faces of the families a look-up may want.
class Lookup {
public:
    explicit Lookup(std::vector<std::string> families) : fc_(fontconfig()), config_(fc_.FcConfigCreate()) {
        // The user's and the system's configuration, as fontconfig itself would read it.
        fc_.FcConfigParseAndLoad(config_, nullptr, FcTrue);
        for (const char* stand_in : StandIns) families.push_back(stand_in);
        candidates_.emplace(config_, std::move(families));
    }
    ~Lookup() {
        candidates_.reset();
        fc_.FcConfigDestroy(config_);
    }
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;

    // The face must really be the family asked for: fontconfig answers every query with something.
    bool match(const std::string& family, bool bold, bool italic, FaceFile& out) {
        FcFontSet* fonts = candidates_->set();
        FcPattern* pattern = fc_.FcPatternCreate();
        fc_.FcPatternAddString(pattern, FC_FAMILY, fc_string(family.c_str()));
        fc_.FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        fc_.FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        fc_.FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        fc_.FcConfigSubstitute(config_, pattern, FcMatchPattern);
        fc_.FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* found = fonts->nfont > 0 ? fc_.FcFontSetMatch(config_, &fonts, 1, pattern, &result) : nullptr;
        fc_.FcPatternDestroy(pattern);
        if (!found) return false;
        bool ok = false;
        FcChar8* got_family = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (fc_.FcPatternGetString(found, FC_FAMILY, 0, &got_family) == FcResultMatch &&
            fc_.FcStrCmpIgnoreCase(got_family, fc_string(family.c_str())) == 0 &&
            fc_.FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
            if (fc_.FcPatternGetInteger(found, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
            out.family = family;
            out.path = reinterpret_cast<const char*>(file);
            out.index = index;
            ok = true;
        }
        fc_.FcPatternDestroy(found);
        return ok;
    }

private:
    const FontconfigCalls& fc_;
    FcConfig* config_;
    std::optional<Candidates> candidates_;
};

// The Debian package of each family that a form's face may be mapped to, for the message.
const char* package_of(const std::string& family) {
    static const std::map<std::string, const char*> packages = {
        {"Liberation Sans", "fonts-liberation2"}, {"Arimo", "fonts-croscore"},
        {"DejaVu Sans", "fonts-dejavu-core"},     {"FreeSans", "fonts-freefont-ttf"},
        {"Carlito", "fonts-crosextra-carlito"},   {"Noto Sans", "fonts-noto-core"}};
    auto it = packages.find(family);
    return it == packages.end() ? "its package" : it->second;
}

template <typename Match>
FaceFile find(Match match, const std::string& family, bool bold, bool italic) {
    static std::set<std::string> warned;
    FaceFile face;
    if (match(family, bold, italic, face)) return face;
    for (const char* stand_in : StandIns) {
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
    if (const char* path = known_place(family, bold, italic))
        return faces[Key{family, bold, italic}] = FaceFile{family, path, 0};
    if (!load_fontconfig()) return faces[Key{family, bold, italic}] = find(match_known, family, bold, italic);
    // Every style of the family, and of the forms' faces, is looked up in one go and fontconfig is
    // then handed back: its configuration and caches would otherwise stay resident for the life of
    // a program that needs a handful of file names.
    std::vector<std::string> families = {family, face_settings("MS Sans Serif").family, face_settings("System").family};
    {
        Lookup lookup(families);
        auto match = [&lookup](const std::string& f, bool b, bool i, FaceFile& out) {
            return lookup.match(f, b, i, out);
        };
        for (const std::string& f : families)
            for (int b = 0; b < 2; ++b)
                for (int i = 0; i < 2; ++i)
                    if (!faces.count(Key{f, b != 0, i != 0}))
                        faces[Key{f, b != 0, i != 0}] = find(match, f, b != 0, i != 0);
    }
    hand_back_fontconfig();
    return faces.at(Key{family, bold, italic});
}

bool family_installed(const std::string& family) {
    FaceFile regular, bold;
    if (!load_fontconfig()) return match_known(family, false, false, regular) && match_known(family, true, false, bold);
    bool ok = false;
    {
        Lookup lookup({family});
        ok = lookup.match(family, false, false, regular) && lookup.match(family, true, false, bold);
    }
    hand_back_fontconfig();
    return ok;
}

}  // namespace machine::fonts
