// The host disk over POSIX: stat, directory listings, statvfs and read-only opens.
#include "system/drivers/host/HostDisk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

#include "system/machine/Trace.h"
#include "system/machine/CodePages.h"
#include "system/drivers/host/Meminfo.h"

namespace host {
namespace {

constexpr std::size_t dos_name_max = 12;

std::string oem_to_utf8(std::string_view oem) {
    std::string out;
    for (char ch : oem) machine::append_utf8(out, machine::oem_to_unicode(static_cast<unsigned char>(ch)));
    return out;
}

// Decodes one UTF-8 character from the front of s; nothing for a malformed sequence.
std::optional<char32_t> next_utf8(std::string_view& s) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    std::size_t len = b(0) < 0x80 ? 1 : (b(0) & 0xE0) == 0xC0 ? 2 : (b(0) & 0xF0) == 0xE0 ? 3
                                      : (b(0) & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || s.size() < len) return std::nullopt;
    char32_t u = len == 1 ? b(0) : b(0) & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) {
        if ((b(i) & 0xC0) != 0x80) return std::nullopt;
        u = (u << 6) | (b(i) & 0x3F);
    }
    constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (u < least[len] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return std::nullopt;
    s.remove_prefix(len);
    return u;
}

// The OEM spelling of a host name, if DOS can name it at all.
std::optional<std::string> utf8_to_oem(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    while (!name.empty()) {
        // Printable ASCII is itself in OEM 437: the usual name takes no look-up.
        const unsigned char c = static_cast<unsigned char>(name.front());
        if (c >= 0x20 && c < 0x7F) {
            if (std::string_view("\\/:*?\"<>|").find(char(c)) != std::string_view::npos) return std::nullopt;
            out += char(c);
            name.remove_prefix(1);
            continue;
        }
        auto u = next_utf8(name);
        if (!u || *u < 0x20 || std::u32string_view(U"\\/:*?\"<>|").find(*u) != std::u32string_view::npos)
            return std::nullopt;
        auto oem = machine::unicode_to_oem(*u);
        if (!oem) return std::nullopt;
        out += char(*oem);
    }
    return out;
}

// The folder a host path names, resolved; else why not.
struct RealFolder {
    std::string path;
    std::string why;
};

RealFolder real_folder(const std::string& path) {
    if (path.empty()) return {"", "is not set"};
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return {"", error_words(errno)};
    struct stat st {};
    if (stat(resolved, &st) != 0) return {"", error_words(errno)};
    if (!S_ISDIR(st.st_mode)) return {"", error_words(ENOTDIR)};
    return {resolved, ""};
}

std::string join(const std::string& folder, std::string_view name) {
    std::string out;
    out.reserve(folder.size() + 1 + name.size());
    if (folder != "/") out += folder;
    out += '/';
    out += name;
    return out;
}

std::string folded(std::string_view oem) {
    std::string out(oem);
    for (char& c : out) c = char(machine::oem_upper(static_cast<unsigned char>(c)));
    return out;
}

// A listing is kept only when the folder had not changed for this long before it was read: a
// change within the file system's timestamp granularity (coarse clocks, whole seconds on some
// file systems) could otherwise leave the folder's times as they were.
constexpr std::time_t settled_seconds = 2;

// Times are compared field by field: an owner may date a folder as far ahead as the file system
// holds, and past the year 2262 its nanoseconds no longer fit 64 bits.
bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}
bool earlier(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

constexpr std::size_t listings_kept = 16;

constexpr std::string_view swap_file_name = "WIN386.SWP";

void convert_stamp(std::time_t when, machine::DirEntry& e) {
    std::tm t{};
    if (!localtime_r(&when, &t) || t.tm_year < 80) {
        e.time = 0;
        e.date = 1 << 5 | 1;  // 1 January 1980, the first day DOS can hold
        return;
    }
    if (t.tm_year > 207) {
        e.time = 23 << 11 | 59 << 5 | 29;
        e.date = std::uint16_t(127 << 9 | 12 << 5 | 31);
        return;
    }
    e.time = std::uint16_t(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    e.date = std::uint16_t((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
}

// The swap file's time seldom changes between checks, and localtime_r takes the zone's lock and
// rules each time: the last answer is kept. localtime_r reads the zone once, at its first call,
// so the answer for one time stays the same for the run.
void dos_stamp(std::time_t when, machine::DirEntry& e) {
    struct Last {
        std::time_t when;
        std::uint16_t time, date;
    };
    static std::optional<Last> last;
    if (!last || last->when != when) {
        convert_stamp(when, e);
        last = Last{when, e.time, e.date};
    }
    e.time = last->time;
    e.date = last->date;
}

// The entry of a host name as DOS shows it; nothing when it cannot be shown or its target is
// gone (a dangling link).
std::optional<machine::DirEntry> entry_of(const std::string& folder, std::string_view name,
                                          const struct stat* known = nullptr) {
    auto oem = utf8_to_oem(name);
    if (!oem || oem->size() > dos_name_max) return std::nullopt;
    struct stat st {};
    if (known)
        st = *known;
    else if (stat(join(folder, name).c_str(), &st) != 0)
        return std::nullopt;
    machine::DirEntry e;
    e.name = *oem;
    if (name.front() == '.') e.attr |= machine::attr_hidden;
    if (!(st.st_mode & S_IWUSR)) e.attr |= machine::attr_read_only;
    if (S_ISDIR(st.st_mode))
        e.attr |= machine::attr_directory;
    else if (!S_ISREG(st.st_mode))
        e.attr |= machine::attr_system;
    e.size = S_ISREG(st.st_mode) ? std::max<std::int64_t>(st.st_size, 0) : 0;
    dos_stamp(st.st_mtime, e);
    return e;
}

}  // namespace

HostDiskSetup disk_setup_from_environment() {
    auto env = [](const std::string& name) -> std::string {
        const char* v = std::getenv(name.c_str());
        return v ? v : "";
    };
    HostDiskSetup setup;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        std::string folder = env(std::string("BRINDLOW_DRIVE_") + letter);
        if (!folder.empty())
            setup.drives[letter] = folder;
        else if (letter == 'C')
            setup.drives[letter] = "/";
    }
    setup.windows_folder = env("BRINDLOW_WINDOWS");
    if (setup.windows_folder.empty()) {
        std::string config = env("XDG_CONFIG_HOME");
        if (config.empty() || config.front() != '/') {
            std::string home = env("HOME");
            config = home.empty() ? "" : home + "/.config";
        }
        if (!config.empty()) setup.windows_folder = config + "/brindlow";
    }
    // A mistyped value watches what it would have watched without one, and says so.
    std::string swap = env("BRINDLOW_SWAP");
    if (swap == "in-use")
        setup.swap = SwapSource::in_use;
    else if (!swap.empty() && swap != "file")
        setup.problem = "BRINDLOW_SWAP=" + swap + " is neither \"file\" nor \"in-use\"; watching the swap file";
    return setup;
}

bool HostDisk::FolderKey::operator==(const FolderKey& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && same_time(mtime, o.mtime) && same_time(ctime, o.ctime);
}

HostDisk::HostDisk(HostDiskSetup setup)
    : problem_(std::move(setup.problem)), dos_(setup.dos), swap_(setup.swap), meminfo_(std::move(setup.meminfo)) {
    for (const auto& [letter, folder] : setup.drives) {
        char l = Disk::upper_ascii(letter);
        if (l < 'A' || l > 'Z') continue;
        RealFolder real = real_folder(folder);
        if (!real.path.empty())
            drives_[l] = real.path;
        else
            add_problem(std::string("drive ") + l + ": folder " + folder + ": " + real.why);
    }
    place_windows_directory(setup.windows_folder);
    if (auto split = machine::split_dos_path(windows_dir_, 'C')) windows_path_ = *split;
    if (swap_ == SwapSource::in_use && !windows_dir_.empty() && windows_path_.drive != 'C')
        add_problem("the Windows directory is " + windows_dir_ +
                    ", so the swap still free is that drive's free space, while the figures weigh the swap "
                    "in use against the free space of C:");
    BRINDLOW_TRACE(disk, "Windows directory %s is %s; the swap file is %s", setup.windows_folder.c_str(),
                   windows_dir_.empty() ? "nowhere" : windows_dir_.c_str(),
                   swap_ == SwapSource::in_use ? ("the swap in use, from " + meminfo_).c_str() : "a file");
}

void HostDisk::add_problem(const std::string& text) { problem_ += (problem_.empty() ? "" : "; ") + text; }

void HostDisk::place_windows_directory(const std::string& folder) {
    if (folder.empty()) {
        add_problem("no Windows directory (neither BRINDLOW_WINDOWS nor HOME is set)");
        return;
    }
    RealFolder found = real_folder(folder);
    if (found.path.empty()) {
        add_problem("Windows directory " + folder + ": " + found.why);
        return;
    }
    const std::string& real = found.path;
    // The drive whose folder holds it most closely, as long as DOS can spell the rest of the way
    // within what the program's search passes.
    std::vector<std::pair<char, std::string>> holders;
    for (const auto& [letter, root] : drives_) {
        if (root == "/" || real == root || real.starts_with(root + "/")) holders.emplace_back(letter, root);
    }
    std::stable_sort(holders.begin(), holders.end(),
                     [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
    std::string too_long;
    for (const auto& [letter, root] : holders) {
        std::string rest = real.substr(root == "/" ? 0 : root.size());
        std::string dos = std::string(1, letter) + ":";
        bool spelled = true;
        std::string_view tail = rest;
        while (spelled && !tail.empty()) {
            tail.remove_prefix(1);  // the '/'
            std::size_t end = tail.find('/');
            auto oem = utf8_to_oem(tail.substr(0, end));
            spelled = oem.has_value();
            if (spelled) dos += "\\" + *oem;
            tail = end == tail.npos ? std::string_view{} : tail.substr(end);
        }
        if (dos.size() == 2) dos += "\\";
        if (spelled && dos.size() <= windows_directory_max) {
            windows_dir_ = dos;
            return;
        }
        if (spelled && too_long.empty()) too_long = dos;
    }
    // A folder DOS cannot spell, or spells too long, becomes the root of a letter of its own.
    for (char letter = 'Z'; letter >= 'C'; --letter) {
        if (!drives_.count(letter)) {
            drives_[letter] = real;
            windows_dir_ = std::string(1, letter) + ":\\";
            BRINDLOW_TRACE(disk, "Windows directory %s: %s; it is the root of %c:", real.c_str(),
                           too_long.empty() ? "DOS cannot spell it"
                                            : ("its DOS path has " + std::to_string(too_long.size()) +
                                               " characters")
                                                  .c_str(),
                           letter);
            return;
        }
    }
    add_problem("Windows directory " + folder + ": " +
                (too_long.empty() ? std::string("DOS cannot spell it")
                                  : "its DOS path " + too_long + " is longer than " +
                                        std::to_string(windows_directory_max) + " characters") +
                ", and no drive letter is left to make it the root of one");
}

std::string HostDisk::folder_of(char letter) const {
    auto it = drives_.find(Disk::upper_ascii(letter));
    return it == drives_.end() ? "" : it->second;
}

const HostDisk::Listing* HostDisk::listing_of(const Found& folder, bool folder_stat_known, Listing* kept) {
    struct stat st = folder.st;
    if (!folder_stat_known && stat(folder.path.c_str(), &st) != 0) {
        BRINDLOW_TRACE(disk, "folder %s: %s", folder.path.c_str(), error_words(errno).c_str());
        return nullptr;
    }
    FolderKey key{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    if (kept && kept->trusted && kept->key == key) {
        BRINDLOW_TRACE(disk, "listing of %s reused (%zu names)", folder.path.c_str(), kept->size());
        return kept;
    }
    if (!kept && listings_.size() >= listings_kept) listings_.clear();

    struct timespec started {};
    clock_gettime(CLOCK_REALTIME, &started);
    DIR* dir = opendir(folder.path.c_str());
    if (!dir) {
        BRINDLOW_TRACE(disk, "folder %s cannot be listed: %s", folder.path.c_str(), error_words(errno).c_str());
        if (kept) listings_.erase(folder.path);
        return nullptr;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        std::string_view n = e->d_name;
        if (n != "." && n != "..") names.emplace_back(n);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    Listing& l = listings_[folder.path];
    l = Listing{};
    l.key = key;
    // The clock's own time, unlike the folder's, is far from the ends of its range.
    struct timespec settled_before = started;
    settled_before.tv_sec -= settled_seconds;
    l.trusted = earlier(st.st_mtim, settled_before);
    l.name_end.reserve(names.size());
    l.fold_end.reserve(names.size());
    l.spelled.reserve(names.size());
    for (const std::string& n : names) {
        l.names += n;
        l.name_end.push_back(std::uint32_t(l.names.size()));
        auto oem = utf8_to_oem(n);
        if (oem) l.folds += folded(*oem);
        l.fold_end.push_back(std::uint32_t(l.folds.size()));
        l.spelled.push_back(oem.has_value());
        if (oem) l.by_fold.push_back(std::uint32_t(l.spelled.size() - 1));
    }
    std::vector<std::string>().swap(names);
    std::stable_sort(l.by_fold.begin(), l.by_fold.end(),
                     [&l](std::uint32_t a, std::uint32_t b) { return l.fold(a) < l.fold(b); });
    // A table at most half full, so a lookup touches a slot or two however many names there are.
    std::size_t slots = 16;
    while (slots < 2 * l.by_fold.size()) slots *= 2;
    l.fold_table.assign(slots, 0);
    for (std::size_t pos = 0; pos < l.by_fold.size(); ++pos) {
        std::string_view f = l.fold(l.by_fold[pos]);
        if (pos > 0 && l.fold(l.by_fold[pos - 1]) == f) continue;
        std::size_t h = std::hash<std::string_view>{}(f) & (slots - 1);
        while (l.fold_table[h] != 0) h = (h + 1) & (slots - 1);
        l.fold_table[h] = std::uint32_t(pos + 1);
    }
    BRINDLOW_TRACE(disk, "folder %s listed: %zu names%s", folder.path.c_str(), l.size(),
                   l.trusted ? "" : "; it changed lately, so it is listed again at the next lookup");
    return &l;
}

// The host name a DOS component stands for in a folder: the exact spelling if it exists, else
// the first name (in byte order) that DOS folds to the same.
std::optional<HostDisk::Found> HostDisk::host_name_in(const Found& folder, bool folder_stat_known,
                                                      const std::string& component) {
    std::string exact = oem_to_utf8(component);
    Found out;
    auto cached = listings_.find(folder.path);
    bool listed = cached != listings_.end();
    if (!listed) {
        out.path = join(folder.path, exact);
        if (stat(out.path.c_str(), &out.st) == 0) return out;
    }
    const Listing* l = listing_of(folder, folder_stat_known, listed ? &cached->second : nullptr);
    if (!l) return std::nullopt;
    auto try_name = [&](std::string_view name) {
        out.path = join(folder.path, name);
        return stat(out.path.c_str(), &out.st) == 0;
    };
    // The names DOS folds to the same lie together in byte order, the exact spelling among them.
    const std::string key = folded(component);
    const std::size_t first = l->first_of_fold(key);
    auto same_fold = [&](std::size_t pos) { return pos < l->by_fold.size() && l->fold(l->by_fold[pos]) == key; };
    if (listed) {
        for (std::size_t pos = first; same_fold(pos); ++pos) {
            if (l->name(l->by_fold[pos]) != exact) continue;
            if (try_name(exact)) return out;
            break;
        }
    }
    for (std::size_t pos = first; same_fold(pos); ++pos) {
        std::string_view name = l->name(l->by_fold[pos]);
        if (name != exact && try_name(name)) return out;
    }
    return std::nullopt;
}

std::size_t HostDisk::Listing::first_of_fold(std::string_view key) const {
    const std::size_t mask = fold_table.size() - 1;
    for (std::size_t h = std::hash<std::string_view>{}(key) & mask;; h = (h + 1) & mask) {
        std::uint32_t at = fold_table[h];
        if (at == 0) return by_fold.size();
        if (fold(by_fold[at - 1]) == key) return at - 1;
    }
}

std::optional<HostDisk::Found> HostDisk::host_folder_of(const machine::DosPath& path, std::size_t depth) {
    Found folder{folder_of(path.drive), {}};
    if (folder.path.empty()) return std::nullopt;
    bool known = false;
    for (std::size_t i = 0; i < depth; ++i) {
        auto next = host_name_in(folder, known, path.components[i]);
        if (!next || !S_ISDIR(next->st.st_mode)) return std::nullopt;
        folder = std::move(*next);
        known = true;
    }
    if (!known && stat(folder.path.c_str(), &folder.st) != 0) return std::nullopt;
    return folder;
}

bool HostDisk::in_windows_directory(const machine::DosPath& path) const {
    if (windows_dir_.empty() || path.drive != windows_path_.drive ||
        path.components.size() != windows_path_.components.size() + 1)
        return false;
    for (std::size_t i = 0; i < windows_path_.components.size(); ++i)
        if (!machine::same_dos_name(path.components[i], windows_path_.components[i])) return false;
    return true;
}

// The swap in use as a file of the Windows directory; nothing while the meminfo cannot be read,
// which the host's user is told once each time it begins.
std::optional<machine::DirEntry> HostDisk::swap_in_use_entry() {
    MeminfoReading r = read_meminfo_swap(meminfo_);
    if (!r.swap) {
        if (!meminfo_failing_)
            std::fprintf(stderr, "brindlow: %s: %s; the swap in use is shown as a missing swap file until it can be read\n",
                         meminfo_.c_str(), r.why.c_str());
        meminfo_failing_ = true;
        BRINDLOW_TRACE(disk, "meminfo %s cannot be read: %s", meminfo_.c_str(), r.why.c_str());
        return std::nullopt;
    }
    meminfo_failing_ = false;
    last_swap_free_ = r.swap->free;
    BRINDLOW_TRACE(disk, "meminfo %s read: swap in use %lld bytes, free %lld bytes", meminfo_.c_str(),
                   static_cast<long long>(r.swap->in_use), static_cast<long long>(r.swap->free));
    machine::DirEntry e;
    e.name = std::string(swap_file_name);
    e.attr = machine::attr_read_only;  // nobody writes to it through DOS
    e.size = r.swap->in_use;
    dos_stamp(std::time(nullptr), e);
    return e;
}

std::optional<std::int64_t> HostDisk::swap_free() {
    MeminfoReading r = read_meminfo_swap(meminfo_);
    if (!r.swap) {
        BRINDLOW_TRACE(disk, "meminfo %s cannot be read: %s; the swap still free stays %lld bytes",
                       meminfo_.c_str(), r.why.c_str(), static_cast<long long>(last_swap_free_));
        return last_swap_free_;
    }
    last_swap_free_ = r.swap->free;
    BRINDLOW_TRACE(disk, "meminfo %s read: swap free %lld bytes", meminfo_.c_str(),
                   static_cast<long long>(r.swap->free));
    return r.swap->free;
}

machine::FindResult HostDisk::find_first(std::string_view path, std::uint8_t mask) {
    auto split = machine::split_dos_path(path, current_drive());
    if (!split || split->components.empty()) return {machine::DosError::path_not_found, {}};
    const std::string& pattern = split->components.back();
    const bool wildcards = machine::has_wildcards(pattern);

    // The swap in use stands in the Windows directory in place of any file of its name there.
    const bool swap_here = swap_ == SwapSource::in_use && in_windows_directory(*split) &&
                           machine::dos_name_matches(pattern, swap_file_name);
    if (swap_here) {
        auto e = swap_in_use_entry();
        if (e && machine::attributes_admitted(e->attr, mask)) return {machine::DosError::none, *e};
        if (!wildcards) return {machine::DosError::no_more_files, {}};
    }

    // A name spelled as the host spells it, all the way, is found in one stat: the walk below
    // would take that exact spelling at every step. Only a folder that once needed another
    // spelling, or a listing, takes the walk from then on.
    auto dos_folder = [&] {
        std::string key(1, split->drive);
        for (std::size_t i = 0; i + 1 < split->components.size(); ++i) {
            key += '\\';
            key += folded(split->components[i]);
        }
        return key;
    };
    std::string root = folder_of(split->drive);
    if (!root.empty() && !wildcards && !swap_here && (walked_.empty() || !walked_.count(dos_folder()))) {
        std::string parent = root;
        for (std::size_t i = 0; i + 1 < split->components.size(); ++i) parent = join(parent, oem_to_utf8(split->components[i]));
        const std::string name = oem_to_utf8(pattern);
        const std::string whole = join(parent, name);
        struct stat st {};
        if (stat(whole.c_str(), &st) == 0) {
            auto e = entry_of(parent, name, &st);
            BRINDLOW_TRACE(disk, "find %.*s: %s", int(path.size()), path.data(), whole.c_str());
            if (e && machine::attributes_admitted(e->attr, mask)) return {machine::DosError::none, *e};
            return {machine::DosError::no_more_files, {}};
        }
        BRINDLOW_TRACE(disk, "find %.*s: %s %s; looking for another spelling", int(path.size()), path.data(),
                       whole.c_str(), error_words(errno).c_str());
        if (walked_.size() >= listings_kept) walked_.clear();
        walked_.insert(dos_folder());
    }
    auto folder = host_folder_of(*split, split->components.size() - 1);
    if (!folder) {
        BRINDLOW_TRACE(disk, "find %.*s: no such folder", int(path.size()), path.data());
        return {machine::DosError::path_not_found, {}};
    }

    std::optional<machine::DirEntry> found;
    if (wildcards) {
        auto kept = listings_.find(folder->path);
        if (const Listing* l = listing_of(*folder, true, kept == listings_.end() ? nullptr : &kept->second)) {
            for (std::size_t i = 0; i < l->size(); ++i) {
                // Matching folds case, so the folded spelling serves.
                if (!l->spelled[i] || !machine::dos_name_matches(pattern, l->fold(i))) continue;
                if (swap_here && l->fold(i) == swap_file_name) continue;
                auto e = entry_of(folder->path, l->name(i));
                if (e && machine::attributes_admitted(e->attr, mask)) {
                    found = e;
                    break;
                }
            }
        }
    } else if (auto name = host_name_in(*folder, true, pattern)) {
        std::string_view base = std::string_view(name->path).substr(name->path.rfind('/') + 1);
        auto e = entry_of(folder->path, base, &name->st);
        if (e && machine::attributes_admitted(e->attr, mask)) found = e;
    }
    BRINDLOW_TRACE(disk, "find %.*s in %s: %s", int(path.size()), path.data(), folder->path.c_str(),
                   found ? found->name.c_str() : "nothing");
    if (!found) return {machine::DosError::no_more_files, {}};
    return {machine::DosError::none, *found};
}

std::optional<std::int64_t> HostDisk::free_space(char letter) {
    std::string folder = folder_of(letter);
    if (folder.empty()) {
        BRINDLOW_TRACE(disk, "free space of %c: no such drive", letter);
        return std::nullopt;
    }
    if (swap_ == SwapSource::in_use && Disk::upper_ascii(letter) == windows_path_.drive && !windows_dir_.empty())
        return swap_free();
    struct statvfs vfs {};
    if (statvfs(folder.c_str(), &vfs) != 0) {
        BRINDLOW_TRACE(disk, "free space of %c: (%s): %s", letter, folder.c_str(), error_words(errno).c_str());
        return std::nullopt;
    }
    // Blocks times their size may pass 64 bits on a file system that claims enough.
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(std::uint64_t(vfs.f_bavail), std::uint64_t(vfs.f_frsize), &bytes) ||
        bytes > std::uint64_t(INT64_MAX))
        bytes = std::uint64_t(INT64_MAX);
    BRINDLOW_TRACE(disk, "free space of %c: (%s): %llu bytes", letter, folder.c_str(),
                   static_cast<unsigned long long>(bytes));
    return std::int64_t(bytes);
}

std::optional<std::string> HostDisk::read_file(std::string_view path, std::size_t cap) {
    auto split = machine::split_dos_path(path, current_drive());
    if (!split || split->components.empty() || machine::has_wildcards(split->components.back()))
        return std::nullopt;
    // The swap in use has no content to read.
    if (swap_ == SwapSource::in_use && in_windows_directory(*split) &&
        machine::same_dos_name(split->components.back(), swap_file_name))
        return std::nullopt;
    auto folder = host_folder_of(*split, split->components.size() - 1);
    if (!folder) return std::nullopt;
    auto name = host_name_in(*folder, true, split->components.back());
    if (!name) {
        BRINDLOW_TRACE(disk, "read %.*s: not found", int(path.size()), path.data());
        return std::nullopt;
    }

    // Non-blocking, so that a FIFO in the way cannot hang the program; it is turned away below.
    int fd = open(name->path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        BRINDLOW_TRACE(disk, "read %s: %s", name->path.c_str(), error_words(errno).c_str());
        return std::nullopt;
    }
    std::optional<std::string> out;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::uint64_t(st.st_size) <= cap) {
        std::string text;
        char chunk[4096];
        bool failed = false;
        while (text.size() <= cap) {
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed = n < 0;
                break;
            }
            text.append(chunk, std::size_t(n));
        }
        if (!failed && text.size() <= cap) out = std::move(text);
    }
    close(fd);
    BRINDLOW_TRACE(disk, "read %s: %s", name->path.c_str(), out ? "done" : "not a plain file within the cap");
    return out;
}

}  // namespace host
