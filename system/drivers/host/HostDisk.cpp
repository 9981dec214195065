// The host disk over POSIX: stat, directory listings, statvfs and read-only opens.
#include "system/drivers/host/HostDisk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

#include "system/machine/Trace.h"
#include "system/drivers/host/HostNames.h"
#include "system/drivers/host/Meminfo.h"
#include "system/drivers/host/WindowsPlacement.h"

namespace host {
namespace {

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

// Bounds both the kept listings and the set of folders known to need the walk. Either is emptied
// whole when full, which costs only repeated work.
constexpr std::size_t listings_kept = 16;

// The entry of a host name as DOS shows it; nothing when it cannot be shown or its target is
// gone (a dangling link).
std::optional<machine::DirEntry> entry_of(const std::string& folder, std::string_view name,
                                          const struct stat* known = nullptr) {
    // The length is checked on the OEM form, where a character that takes several bytes in UTF-8
    // may take one.
    auto oem = utf8_to_oem(name);
    if (!oem || oem->size() > dos_name_max) return std::nullopt;
    struct stat st {};
    // A caller that has just looked the file up passes its stat and saves a second one.
    if (known)
        st = *known;
    else if (stat(join(folder, name).c_str(), &st) != 0)
        return std::nullopt;
    machine::DirEntry e;
    e.name = *oem;
    // Needs a name that is not empty. A leading dot, the Unix way to hide a file, becomes the
    // hidden attribute.
    if (name.front() == '.') e.attr |= machine::attr_hidden;
    // Goes by the owner's write bit alone, not by whether this process could write.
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

// Device and inode say which folder it is; the rest says whether it changed. ctime is included
// because a program can set mtime back, and doing so moves ctime.
bool HostDisk::FolderKey::operator==(const FolderKey& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && same_time(mtime, o.mtime) && same_time(ctime, o.ctime);
}

// Resolves the configured folders first, since placing the Windows directory needs the finished
// drive table. A folder that cannot be used leaves its letter without a drive and adds to the
// problem text, and the others still work.
HostDisk::HostDisk(HostDiskSetup setup) : dos_(setup.dos) {
    for (const auto& [letter, folder] : setup.drives) {
        char l = Disk::upper_ascii(letter);
        if (l < 'A' || l > 'Z') continue;
        RealFolder real = real_folder(folder);
        if (!real.path.empty())
            drives_[l] = real.path;
        else
            add_problem(std::string("drive ") + l + ": folder " + folder + ": " + real.why);
    }
    if (setup.windows_in_memory) {
        windows_in_memory_ = true;
        windows_dir_ = memory_windows_directory;
        BRINDLOW_TRACE(disk, "Windows directory %s is held in memory", windows_dir_.c_str());
        // With the directory in memory no host folder is looked for, and setup.windows_folder is
        // not used.
        return;
    }
    WindowsPlacement placed = place_windows_directory(drives_, setup.windows_folder);
    // The placement may ask for a drive letter of its own; it has to be in the table before paths
    // under it can be found.
    if (placed.own_letter) drives_[placed.own_letter] = placed.folder;
    windows_dir_ = placed.dos_path;
    if (!placed.problem.empty()) add_problem(placed.problem);
    BRINDLOW_TRACE(disk, "Windows directory %s is %s", setup.windows_folder.c_str(),
                   windows_dir_.empty() ? "nowhere" : windows_dir_.c_str());
}

int HostDisk::depth_in_memory(const machine::DosPath& path) const {
    if (!windows_in_memory_ || path.drive != 'C' || path.components.empty() ||
        !machine::same_dos_name(path.components[0], "WINDOWS"))
        return 0;
    return int(std::min<std::size_t>(path.components.size(), 3));
}

void HostDisk::add_problem(const std::string& text) { problem_ += (problem_.empty() ? "" : "; ") + text; }

std::string HostDisk::folder_of(char letter) const {
    auto it = drives_.find(Disk::upper_ascii(letter));
    // An empty string means there is no such drive; callers test for that.
    return it == drives_.end() ? "" : it->second;
}

// Returns the folder's listing, reusing kept when it is trusted and the folder's key has not
// changed. kept must be the entry of listings_ for this same folder, or null when there is none.
// The result points into listings_, so it lasts only until that entry is erased or the map is
// cleared. Null means the folder could not be read.
const HostDisk::Listing* HostDisk::listing_of(const Found& folder, bool folder_stat_known, Listing* kept) {
    struct stat st = folder.st;
    if (!folder_stat_known && stat(folder.path.c_str(), &st) != 0) {
        BRINDLOW_TRACE(disk, "folder %s: %s", folder.path.c_str(), error_words(errno).c_str());
        return nullptr;
    }
    // Built from a stat made before the names are read, so a change during the reading gives a
    // different key at the next lookup.
    FolderKey key{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    if (kept && kept->trusted && kept->key == key) {
        BRINDLOW_TRACE(disk, "listing of %s reused (%zu names)", folder.path.c_str(), kept->size());
        return kept;
    }
    // Only for a folder not yet kept: clearing while kept is in use would leave it dangling, and
    // replacing an entry does not make the map grow.
    if (!kept && listings_.size() >= listings_kept) listings_.clear();

    struct timespec started {};
    clock_gettime(CLOCK_REALTIME, &started);
    DIR* dir = opendir(folder.path.c_str());
    if (!dir) {
        BRINDLOW_TRACE(disk, "folder %s cannot be listed: %s", folder.path.c_str(), error_words(errno).c_str());
        // Drops the stale listing, so the kept pointer must not be used after this.
        if (kept) listings_.erase(folder.path);
        return nullptr;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        std::string_view n = e->d_name;
        if (n != "." && n != "..") names.emplace_back(n);
    }
    closedir(dir);
    // Byte order makes the result independent of the order readdir gives, and it decides which of
    // several matching names is taken first.
    std::sort(names.begin(), names.end());
    Listing& l = listings_[folder.path];
    l = Listing{};
    l.key = key;
    // The clock's own time, unlike the folder's, is far from the ends of its range.
    struct timespec settled_before = started;
    settled_before.tv_sec -= settled_seconds;
    // If reading started at 100.5 seconds, a folder last changed at 97 is trusted, because that is
    // before 98.5, while one changed at 99 is read again next time.
    l.trusted = earlier(st.st_mtim, settled_before);
    l.name_end.reserve(names.size());
    l.fold_end.reserve(names.size());
    l.spelled.reserve(names.size());
    // All names share one string and are found by their end offsets: AB and C are stored as ABC
    // with the ends 2 and 3. A name with no OEM form gets an empty fold, so the indexes stay in
    // step, but is left out of by_fold.
    for (const std::string& n : names) {
        l.names += n;
        l.name_end.push_back(std::uint32_t(l.names.size()));
        auto oem = utf8_to_oem(n);
        if (oem) l.folds += folded(*oem);
        l.fold_end.push_back(std::uint32_t(l.folds.size()));
        l.spelled.push_back(oem.has_value());
        if (oem) l.by_fold.push_back(std::uint32_t(l.spelled.size() - 1));
    }
    // Frees the separate strings before the index is built; clear() would keep the vector's
    // memory.
    std::vector<std::string>().swap(names);
    // The sort must be stable: names with the same fold stay in byte order, which host_name_in
    // relies on when it takes the first one.
    std::stable_sort(l.by_fold.begin(), l.by_fold.end(),
                     [&l](std::uint32_t a, std::uint32_t b) { return l.fold(a) < l.fold(b); });
    // A table at most half full, so a lookup touches a slot or two however many names there are.
    std::size_t slots = 16;
    while (slots < 2 * l.by_fold.size()) slots *= 2;
    l.fold_table.assign(slots, 0);
    for (std::size_t pos = 0; pos < l.by_fold.size(); ++pos) {
        std::string_view f = l.fold(l.by_fold[pos]);
        // Only the first name of each run of equal folds goes into the table; the others follow it
        // in by_fold.
        if (pos > 0 && l.fold(l.by_fold[pos - 1]) == f) continue;
        std::size_t h = std::hash<std::string_view>{}(f) & (slots - 1);
        while (l.fold_table[h] != 0) h = (h + 1) & (slots - 1);
        // Positions are stored plus one, because 0 marks an empty slot.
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
    // Without a listing, one stat of the exact spelling often settles it and the folder need not
    // be read. With one, its key check and index find the name.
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
    // Needed only when a listing was there from the start; otherwise the exact spelling has just
    // been tried above.
    if (listed) {
        for (std::size_t pos = first; same_fold(pos); ++pos) {
            if (l->name(l->by_fold[pos]) != exact) continue;
            // A listed name can still fail here, for instance a dangling link. The other spellings
            // then get their turn.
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

// Probes from the key's slot until it meets the key or an empty slot. The table is at most half
// full, so an empty slot exists and the loop ends. A key that is absent gives by_fold.size(),
// which callers see as past the end.
std::size_t HostDisk::Listing::first_of_fold(std::string_view key) const {
    const std::size_t mask = fold_table.size() - 1;
    for (std::size_t h = std::hash<std::string_view>{}(key) & mask;; h = (h + 1) & mask) {
        std::uint32_t at = fold_table[h];
        if (at == 0) return by_fold.size();
        if (fold(by_fold[at - 1]) == key) return at - 1;
    }
}

// Walks the first depth components on the host, taking each one's real spelling. Gives nothing for
// an unknown drive, a missing component or one that is not a folder. The returned stat is always
// filled in, so callers tell listing_of that it is known.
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
    // Reached with known still false only at depth 0, where no lookup has filled in the drive
    // folder's stat.
    if (!known && stat(folder.path.c_str(), &folder.st) != 0) return std::nullopt;
    return folder;
}

machine::FindResult HostDisk::find_first(std::string_view path, std::uint8_t mask, std::string_view passed_by) {
    auto split = machine::split_dos_path(path, current_drive());
    if (!split || split->components.empty()) return {machine::DosError::path_not_found, {}};
    const std::string& pattern = split->components.back();
    const bool wildcards = machine::has_wildcards(pattern);
    const std::string passed = folded(passed_by);
    // passed_by names an entry to be treated as absent; a plain search for that very name ends
    // here, and a wildcard search skips it below.
    if (!passed.empty() && !wildcards && machine::same_dos_name(pattern, passed))
        return {machine::DosError::no_more_files, {}};
    // The Windows directory held in memory holds nothing; the host's folder of its name, if any,
    // is not it.
    if (int depth = depth_in_memory(*split)) {
        // The directory in memory has no subfolders, so a path through one fails as a path. A name
        // directly in it is just not found.
        if (depth == 3) return {machine::DosError::path_not_found, {}};
        if (depth == 2 || !machine::attributes_admitted(machine::attr_directory, mask))
            return {machine::DosError::no_more_files, {}};
        machine::DirEntry folder;
        folder.name = "WINDOWS";
        folder.attr = machine::attr_directory;
        dos_stamp(std::time(nullptr), folder);
        return {machine::DosError::none, folder};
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
    // The key is the drive and the folded folders without the last component, so one entry serves
    // all files of a folder, however the caller spells it.
    std::string root = folder_of(split->drive);
    if (!root.empty() && !wildcards && (walked_.empty() || !walked_.count(dos_folder()))) {
        std::string parent = root;
        for (std::size_t i = 0; i + 1 < split->components.size(); ++i)
            parent = join(parent, oem_to_utf8(split->components[i]));
        const std::string name = oem_to_utf8(pattern);
        const std::string whole = join(parent, name);
        struct stat st {};
        if (stat(whole.c_str(), &st) == 0) {
            auto e = entry_of(parent, name, &st);
            BRINDLOW_TRACE(disk, "find %.*s: %s", int(path.size()), path.data(), whole.c_str());
            if (e && machine::attributes_admitted(e->attr, mask)) return {machine::DosError::none, *e};
            // The file exists but has no DOS form or is refused by the mask. The search stops here
            // without trying other spellings.
            return {machine::DosError::no_more_files, {}};
        }
        BRINDLOW_TRACE(disk, "find %.*s: %s %s; looking for another spelling", int(path.size()), path.data(),
                       whole.c_str(), error_words(errno).c_str());
        if (walked_.size() >= listings_kept) walked_.clear();
        // From now on plain names in this folder skip the direct stat and go by the walk, where a
        // kept listing can answer for missing names.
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
                if (!passed.empty() && l->fold(i) == passed) continue;
                // Only names that fit the pattern cost a stat, and the loop stops at the first one
                // the mask admits.
                auto e = entry_of(folder->path, l->name(i));
                if (e && machine::attributes_admitted(e->attr, mask)) {
                    found = e;
                    break;
                }
            }
        }
    } else if (auto name = host_name_in(*folder, true, pattern)) {
        // Takes the spelling found on the host, not the one asked for: /data/docs/Read.me gives
        // Read.me.
        std::string_view base = std::string_view(name->path).substr(name->path.rfind('/') + 1);
        auto e = entry_of(folder->path, base, &name->st);
        if (e && machine::attributes_admitted(e->attr, mask)) found = e;
    }
    BRINDLOW_TRACE(disk, "find %.*s in %s: %s", int(path.size()), path.data(), folder->path.c_str(),
                   found ? found->name.c_str() : "nothing");
    if (!found) return {machine::DosError::no_more_files, {}};
    return {machine::DosError::none, *found};
}

// Asks the file system that holds the drive's folder, so two drives on the same file system report
// the same space. Nothing is returned for an unknown letter or a failed query.
std::optional<std::int64_t> HostDisk::free_space(char letter) {
    std::string folder = folder_of(letter);
    if (folder.empty()) {
        BRINDLOW_TRACE(disk, "free space of %c: no such drive", letter);
        return std::nullopt;
    }
    struct statvfs vfs {};
    if (statvfs(folder.c_str(), &vfs) != 0) {
        BRINDLOW_TRACE(disk, "free space of %c: (%s): %s", letter, folder.c_str(), error_words(errno).c_str());
        return std::nullopt;
    }
    // Blocks times their size may pass 64 bits on a file system that claims enough.
    std::uint64_t bytes = 0;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes make 4096000. A product too large for the signed result is reported as the largest
    // value it can hold.
    if (__builtin_mul_overflow(std::uint64_t(vfs.f_bavail), std::uint64_t(vfs.f_frsize), &bytes) ||
        bytes > std::uint64_t(INT64_MAX))
        bytes = std::uint64_t(INT64_MAX);
    BRINDLOW_TRACE(disk, "free space of %c: (%s): %llu bytes", letter, folder.c_str(),
                   static_cast<unsigned long long>(bytes));
    return std::int64_t(bytes);
}

// Returns the whole file or nothing, never a part. Wildcards and paths into the Windows directory
// held in memory are refused before the host is touched.
std::optional<std::string> HostDisk::read_file(std::string_view path, std::size_t cap) {
    auto split = machine::split_dos_path(path, current_drive());
    if (!split || split->components.empty() || machine::has_wildcards(split->components.back()) ||
        depth_in_memory(*split))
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
    // Checks the opened descriptor, not the path, so the answer holds for the file being read even
    // if the name now leads elsewhere.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::uint64_t(st.st_size) <= cap) {
        std::string text;
        char chunk[4096];
        bool failed = false;
        // The file may grow after the size check, so the loop runs until the end of the file or
        // until the text passes the cap. With a cap of 100, having 101 bytes stops it, and the
        // test below then discards the text.
        while (text.size() <= cap) {
            ssize_t n = read(fd, chunk, sizeof chunk);
            // A signal interrupted the read before any data came; it is simply tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed = n < 0;
                break;
            }
            text.append(chunk, std::size_t(n));
        }
        if (!failed && text.size() <= cap) out = std::move(text);
    }
    // Every path after a successful open comes through here, so the descriptor is closed exactly
    // once.
    close(fd);
    BRINDLOW_TRACE(disk, "read %s: %s", name->path.c_str(), out ? "done" : "not a plain file within the cap");
    return out;
}

}  // namespace host
