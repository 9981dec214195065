// The host disk over POSIX: stat, directory listings, statvfs and read-only opens.
#include "system/machine/host/HostDisk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace host {
namespace {

// Eight characters, a dot and three more. entry_of compares only the total length, counted in OEM
// characters rather than UTF-8 bytes. Folders passed through on the way to a file are not held to
// it.
constexpr std::size_t dos_name_max = 12;

// Three bytes are the longest form written, enough for code points below U+10000. U+00E9 takes the
// middle branch: 0xE9 >> 6 is 3, giving C3, and the low six bits 0x29 give A9.
std::string oem_to_utf8(std::string_view oem) {
    std::string out;
    for (char ch : oem) {
        // The cast comes first because a plain char may be signed, and bytes from 0x80 up would
        // then turn negative.
        char32_t u = machine::oem_to_unicode(static_cast<unsigned char>(ch));
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else {
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// Decodes one UTF-8 character from the front of s; nothing for a malformed sequence.
std::optional<char32_t> next_utf8(std::string_view& s) {
    // s must not be empty: the first byte is read before the size is looked at. The loop in
    // utf8_to_oem guarantees it.
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // The high bits of the lead byte give the length. A continuation byte (10xxxxxx) in the lead
    // position matches none of the patterns and gets 0, which the next check refuses.
    std::size_t len = b(0) < 0x80 ? 1 : (b(0) & 0xE0) == 0xC0 ? 2 : (b(0) & 0xF0) == 0xE0 ? 3
                                      : (b(0) & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || s.size() < len) return std::nullopt;
    // The shifted mask drops the length bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four.
    char32_t u = len == 1 ? b(0) : b(0) & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) {
        if ((b(i) & 0xC0) != 0x80) return std::nullopt;
        u = (u << 6) | (b(i) & 0x3F);
    }
    // The smallest code point each length may carry, indexed by length. It turns away overlong
    // forms: C0 AF decodes to 0x2F, a slash, but two bytes must give at least 0x80. Surrogates and
    // values past U+10FFFF are refused with them.
    constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (u < least[len] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return std::nullopt;
    // The view moves on only after a whole valid character; on failure it is left where it was.
    s.remove_prefix(len);
    return u;
}

// The OEM spelling of a host name, if DOS can name it at all.
std::optional<std::string> utf8_to_oem(std::string_view name) {
    std::string out;
    while (!name.empty()) {
        auto u = next_utf8(name);
        // Control characters, DOS separators and wildcards would change the meaning of a path
        // built from the name, so a single one rejects the whole name.
        if (!u || *u < 0x20 || std::u32string_view(U"\\/:*?\"<>|").find(*u) != std::u32string_view::npos)
            return std::nullopt;
        auto oem = machine::unicode_to_oem(*u);
        if (!oem) return std::nullopt;
        out += char(*oem);
    }
    return out;
}

// Links and dot components are resolved here, so that drive roots and the Windows directory can
// later be compared as plain string prefixes.
std::optional<std::string> real_folder(const std::string& path) {
    if (path.empty()) return std::nullopt;
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return std::nullopt;
    struct stat st {};
    if (stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return std::string(resolved);
}

// The root already ends in a slash; without the special case its children would be spelled with
// two.
std::string join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// readdir promises no order, so the names are sorted to make the first match the same on each
// call. A folder that cannot be opened looks like an empty one.
std::vector<std::string> sorted_listing(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* e = readdir(dir)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(std::move(n));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The host name a DOS component stands for in folder: the exact spelling if it exists, else the
// first name (in byte order) that DOS folds to the same.
std::optional<std::string> host_name_in(const std::string& folder, const std::string& component) {
    std::string exact = oem_to_utf8(component);
    struct stat st {};
    if (stat(join(folder, exact).c_str(), &st) == 0) return exact;
    for (const std::string& name : sorted_listing(folder)) {
        auto oem = utf8_to_oem(name);
        // The stat comes last, so only names that already match cost one. A dangling link fails it
        // and leaves the place to the next name that folds the same.
        if (oem && machine::same_dos_name(*oem, component) && stat(join(folder, name).c_str(), &st) == 0)
            return name;
    }
    return std::nullopt;
}

void dos_stamp(std::time_t when, machine::DirEntry& e) {
    std::tm t{};
    // tm_year counts from 1900, so 80 is 1980.
    if (!localtime_r(&when, &t) || t.tm_year < 80) {
        e.time = 0;
        e.date = 1 << 5 | 1;  // 1 January 1980, the first day DOS can hold
        return;
    }
    // The date has seven bits for the year, 1980 to 2107. Later times are pinned to 31 December
    // 2107, 23:59:58.
    if (t.tm_year > 207) {
        e.time = 23 << 11 | 59 << 5 | 29;
        e.date = std::uint16_t(127 << 9 | 12 << 5 | 31);
        return;
    }
    // Seconds are stored halved to fit five bits. 13:45:30 becomes 13 << 11 | 45 << 5 | 15, which
    // is 0x6DAF; 15 March 2024 becomes 44 << 9 | 3 << 5 | 15, which is 0x586F.
    e.time = std::uint16_t(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    e.date = std::uint16_t((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
}

// The entry of a host name as DOS shows it; nothing when it cannot be shown or its target is
// gone (a dangling link).
std::optional<machine::DirEntry> entry_of(const std::string& folder, const std::string& name,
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
    // Only the owner's write bit counts, not whether this process could write the file.
    if (!(st.st_mode & S_IWUSR)) e.attr |= machine::attr_read_only;
    // stat follows links, so a link to a folder shows as a directory. What is neither folder nor
    // regular file, such as a FIFO or a device, is marked as system.
    if (S_ISDIR(st.st_mode))
        e.attr |= machine::attr_directory;
    else if (!S_ISREG(st.st_mode))
        e.attr |= machine::attr_system;
    e.size = S_ISREG(st.st_mode) ? machine::clamp_dos_size(std::int64_t(st.st_size)) : 0;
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
    // C falls back to the host's root when its variable is unset or empty; the other letters exist
    // only when they are named.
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
        // A relative XDG_CONFIG_HOME is ignored, as the XDG specification asks, and HOME is used
        // instead. With neither, the folder stays empty and place_windows_directory reports it.
        if (config.empty() || config.front() != '/') {
            std::string home = env("HOME");
            config = home.empty() ? "" : home + "/.config";
        }
        if (!config.empty()) setup.windows_folder = config + "/brindlow";
    }
    return setup;
}

HostDisk::HostDisk(HostDiskSetup setup) {
    for (const auto& [letter, folder] : setup.drives) {
        char l = Disk::upper_ascii(letter);
        if (l < 'A' || l > 'Z') continue;
        if (auto real = real_folder(folder))
            drives_[l] = *real;
        else
            problem_ += std::string(problem_.empty() ? "" : "; ") + "drive " + l + ": folder " +
                        folder + " does not exist";
    }
    // This must follow the loop: it looks for the directory under the drives placed above and may
    // take a letter they left free.
    place_windows_directory(setup.windows_folder);
}

void HostDisk::place_windows_directory(const std::string& folder) {
    auto real = real_folder(folder);
    if (!real) {
        problem_ += std::string(problem_.empty() ? "" : "; ") +
                    (folder.empty() ? std::string("no Windows directory (neither BRINDLOW_WINDOWS nor HOME is set)")
                                    : "Windows directory " + folder + " does not exist");
        return;
    }
    // The drive whose folder holds it most closely, as long as DOS can spell the rest of the way.
    std::vector<std::pair<char, std::string>> holders;
    for (const auto& [letter, root] : drives_) {
        // The added slash keeps a drive at /home/a from claiming /home/ab.
        if (root == "/" || *real == root || real->starts_with(root + "/")) holders.emplace_back(letter, root);
    }
    // The longest root comes first, which gives the shortest DOS path.
    std::stable_sort(holders.begin(), holders.end(),
                     [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
    for (const auto& [letter, root] : holders) {
        // What remains begins with a slash or is empty. With D at /home/user, the folder
        // /home/user/.config/brindlow leaves /.config/brindlow and becomes D:\.config\brindlow.
        // For the root drive nothing is cut, since its only slash is the one the loop strips.
        std::string rest = real->substr(root == "/" ? 0 : root.size());
        std::string dos = std::string(1, letter) + ":";
        bool spelled = true;
        std::string_view tail = rest;
        while (spelled && !tail.empty()) {
            tail.remove_prefix(1);  // the '/'
            std::size_t end = tail.find('/');
            auto oem = utf8_to_oem(tail.substr(0, end));
            spelled = oem.has_value();
            if (spelled) dos += "\\" + *oem;
            // The next slash stays at the front of the tail, because each round begins by removing
            // one.
            tail = end == tail.npos ? std::string_view{} : tail.substr(end);
        }
        if (spelled) {
            // A directory that is the drive's own root leaves just the letter and colon, and needs
            // the backslash to name the root.
            windows_dir_ = dos.size() == 2 ? dos + "\\" : dos;
            return;
        }
    }
    // No drive holds the directory under a name DOS can spell, so it becomes the root of a drive
    // of its own, on the highest free letter.
    for (char letter = 'Z'; letter >= 'C'; --letter) {
        if (!drives_.count(letter)) {
            drives_[letter] = *real;
            windows_dir_ = std::string(1, letter) + ":\\";
            return;
        }
    }
    problem_ += std::string(problem_.empty() ? "" : "; ") + "no drive letter left for the Windows directory";
}

std::string HostDisk::folder_of(char letter) const {
    auto it = drives_.find(Disk::upper_ascii(letter));
    return it == drives_.end() ? "" : it->second;
}

// Walks the first depth components, which must not exceed the number there are. Callers pass one
// less than the count, keeping the last component as the name or pattern to look for.
std::optional<std::string> HostDisk::host_folder_of(const machine::DosPath& path, std::size_t depth) const {
    std::string folder = folder_of(path.drive);
    if (folder.empty()) return std::nullopt;
    for (std::size_t i = 0; i < depth; ++i) {
        auto name = host_name_in(folder, path.components[i]);
        if (!name) return std::nullopt;
        folder = join(folder, *name);
        struct stat st {};
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    }
    return folder;
}

machine::FindResult HostDisk::find_first(std::string_view path, std::uint8_t mask) {
    auto split = machine::split_dos_path(path, current_drive());
    if (!split || split->components.empty()) return {machine::DosError::path_not_found, {}};
    const std::string& pattern = split->components.back();
    // A name spelled as the host spells it, all the way, is found in one stat: the walk below
    // would take that exact spelling at every step. Only another spelling needs the walk.
    if (std::string root = folder_of(split->drive); !root.empty() && !machine::has_wildcards(pattern)) {
        std::string parent = root;
        for (std::size_t i = 0; i + 1 < split->components.size(); ++i) parent = join(parent, oem_to_utf8(split->components[i]));
        const std::string name = oem_to_utf8(pattern);
        struct stat st {};
        if (stat(join(parent, name).c_str(), &st) == 0) {
            auto e = entry_of(parent, name, &st);
            if (e && machine::attributes_admitted(e->attr, mask)) return {machine::DosError::none, *e};
            // The walk is not tried after this: host_name_in would settle on the same exact
            // spelling and meet the same refusal.
            return {machine::DosError::no_more_files, {}};
        }
    }
    auto folder = host_folder_of(*split, split->components.size() - 1);
    if (!folder) return {machine::DosError::path_not_found, {}};

    auto admit = [&](const std::string& name) -> std::optional<machine::DirEntry> {
        auto e = entry_of(*folder, name);
        if (e && machine::attributes_admitted(e->attr, mask)) return e;
        return std::nullopt;
    };
    std::optional<machine::DirEntry> found;
    if (machine::has_wildcards(pattern)) {
        for (const std::string& name : sorted_listing(*folder)) {
            auto oem = utf8_to_oem(name);
            // admit is part of the condition, so a matching name that is too long, dangling or
            // excluded by the mask does not end the search.
            if (oem && machine::dos_name_matches(pattern, *oem) && (found = admit(name))) break;
        }
    } else if (auto name = host_name_in(*folder, pattern)) {
        found = admit(*name);
    }
    if (!found) return {machine::DosError::no_more_files, {}};
    return {machine::DosError::none, *found};
}

std::optional<std::int32_t> HostDisk::free_space(char letter) {
    std::string folder = folder_of(letter);
    if (folder.empty()) return std::nullopt;
    struct statvfs vfs {};
    if (statvfs(folder.c_str(), &vfs) != 0) return std::nullopt;
    // Dividing the limit avoids a product that could overflow 64 bits on a huge disk; the test for
    // zero guards the division.
    if (vfs.f_frsize != 0 && vfs.f_bavail > std::uint64_t(machine::dos_size_max) / vfs.f_frsize)
        return std::int32_t(machine::dos_size_max);
    return machine::clamp_dos_size(std::int64_t(vfs.f_bavail * vfs.f_frsize));
}

std::optional<std::string> HostDisk::read_file(std::string_view path, std::size_t cap) {
    auto split = machine::split_dos_path(path, current_drive());
    if (!split || split->components.empty() || machine::has_wildcards(split->components.back()))
        return std::nullopt;
    auto folder = host_folder_of(*split, split->components.size() - 1);
    if (!folder) return std::nullopt;
    auto name = host_name_in(*folder, split->components.back());
    if (!name) return std::nullopt;

    // Non-blocking, so that a FIFO in the way cannot hang the program; it is turned away below.
    int fd = open(join(*folder, *name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> out;
    struct stat st {};
    // fstat asks about the file already open, so a change of the name in between cannot matter.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::uint64_t(st.st_size) <= cap) {
        std::string text;
        char chunk[4096];
        bool failed = false;
        // The file may grow after fstat, so the cap is enforced again here. With a cap of 5000, a
        // file grown to 5001 bytes is read as 4096 and 905, which ends the loop and is refused
        // below; exactly 5000 goes round once more and meets the end.
        while (text.size() <= cap) {
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed = n < 0;
                break;
            }
            text.append(chunk, std::size_t(n));
        }
        // The caller gets the whole file or nothing, never a part cut off by the cap or a read
        // error.
        if (!failed && text.size() <= cap) out = std::move(text);
    }
    close(fd);
    return out;
}

}  // namespace host
