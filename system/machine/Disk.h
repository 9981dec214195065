// The disk driver: DOS paths in the OEM code page in, directory entries, free space and file text out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system/machine/CodePages.h"

namespace machine {

// What the first DOS calls can carry of a size or a free-space figure: the find's size field and
// the free-space call's product are signed 32-bit.
constexpr std::int64_t dos_size_max = 0x7FFFFFFF;

constexpr std::int32_t clamp_dos_size(std::int64_t bytes) {
    return std::int32_t(bytes < 0 ? 0 : bytes > dos_size_max ? dos_size_max : bytes);
}

// Attribute bits as DOS stores them in a directory entry.
constexpr std::uint8_t attr_read_only = 0x01;
constexpr std::uint8_t attr_hidden = 0x02;
constexpr std::uint8_t attr_system = 0x04;
constexpr std::uint8_t attr_volume = 0x08;
constexpr std::uint8_t attr_directory = 0x10;
constexpr std::uint8_t attr_archive = 0x20;

// Hidden, system and directory entries (and volume labels) must be asked for by their bit;
// read-only and archive never keep an entry out.
constexpr bool attributes_admitted(std::uint8_t attr, std::uint8_t mask) {
    constexpr std::uint8_t exclusive = attr_hidden | attr_system | attr_volume | attr_directory;
    return (attr & exclusive & ~mask) == 0;
}

// The calls a DOS may offer beyond the first ones, as the platform grew past 2 GiB: the long-name
// find of Windows 95, whose find data carries a size's high and low double words, and the free
// space of the DOS that brought 32-bit file allocation tables, counted in double words.
struct DosExtensions {
    bool long_find = false;
    bool free_space = false;

    static constexpr DosExtensions none() { return {}; }
    static constexpr DosExtensions all() { return {true, true}; }
    bool operator==(const DosExtensions&) const = default;
};

// DOS error codes a search can end with.
enum class DosError : std::uint16_t {
    none = 0,
    file_not_found = 2,
    path_not_found = 3,
    no_more_files = 18,
};

struct DirEntry {
    std::string name;  // OEM, at most 12 characters
    std::uint8_t attr = 0;
    std::uint16_t time = 0;  // DOS packed: hours << 11 | minutes << 5 | seconds / 2
    std::uint16_t date = 0;  // DOS packed: (year - 1980) << 9 | month << 5 | day
    std::int64_t size = 0;   // bytes, whole: each DOS call carries what it can of it
};

struct FindResult {
    DosError error = DosError::path_not_found;
    DirEntry entry;  // meaningful only when error is none
};

class Disk {
public:
    virtual ~Disk() = default;

    // Which of the later calls the machine's DOS offers.
    virtual DosExtensions dos_extensions() { return DosExtensions::none(); }

    // The Windows directory as a DOS path ("C:\WINDOWS"); empty when there is none.
    virtual std::string windows_directory() { return {}; }

    // The first entry that matches path (wildcards allowed in its last component) and that the
    // attribute mask admits.
    virtual FindResult find_first(std::string_view path, std::uint8_t mask) {
        (void)path;
        (void)mask;
        return {};
    }

    // Bytes an unprivileged user may still write on the drive (letter 'A'..'Z'), whole; nothing
    // for an invalid drive.
    virtual std::optional<std::int64_t> free_space(char letter) {
        (void)letter;
        return std::nullopt;
    }

    // The whole content of a file; nothing when it is missing, not a plain file, unreadable or
    // larger than cap bytes.
    virtual std::optional<std::string> read_file(std::string_view path, std::size_t cap) {
        (void)path;
        (void)cap;
        return std::nullopt;
    }

    // Relative paths and paths without a drive start at the root of this drive.
    char current_drive() {
        std::string dir = windows_directory();
        return dir.size() >= 2 && dir[1] == ':' ? upper_ascii(dir[0]) : 'C';
    }

    static constexpr char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
};


inline bool same_dos_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (oem_upper(static_cast<unsigned char>(a[i])) != oem_upper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

constexpr bool has_wildcards(std::string_view name) { return name.find_first_of("?*") != name.npos; }

namespace detail {
// One part of a name (base or extension): '?' takes one character or none at the end, '*' the rest.
inline bool dos_part_matches(std::string_view pattern, std::string_view part) {
    std::size_t i = 0;
    for (char p : pattern) {
        if (p == '*') return true;
        if (p == '?') {
            if (i < part.size()) ++i;
            continue;
        }
        if (i >= part.size() || oem_upper(static_cast<unsigned char>(p)) !=
                                    oem_upper(static_cast<unsigned char>(part[i])))
            return false;
        ++i;
    }
    return i == part.size();
}

inline std::pair<std::string_view, std::string_view> split_extension(std::string_view name) {
    std::size_t dot = name.rfind('.');
    if (dot == name.npos || dot == 0) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}
}  // namespace detail

// DOS name matching: base and extension are matched apart, so "*.*" and "*" take every name and
// "WIN386.*" takes "win386.swp".
inline bool dos_name_matches(std::string_view pattern, std::string_view name) {
    if (!has_wildcards(pattern)) return same_dos_name(pattern, name);
    if (pattern == "*" || pattern == "*.*") return true;
    auto [pbase, pext] = detail::split_extension(pattern);
    auto [nbase, next] = detail::split_extension(name);
    return detail::dos_part_matches(pbase, nbase) && detail::dos_part_matches(pext, next);
}

// ---- Paths --------------------------------------------------------------------------------------

struct DosPath {
    char drive = 'C';                    // 'A'..'Z'
    std::vector<std::string> components;  // from the root; "." and ".." already applied
};

// Splits "D:\A\B", "\A\B", "A\B" or "D:A" (either separator, repeated separators count once);
// paths without a drive take default_drive, every path starts at the root. Nothing for a drive
// that is not a letter.
inline std::optional<DosPath> split_dos_path(std::string_view path, char default_drive) {
    DosPath out;
    out.drive = Disk::upper_ascii(default_drive);
    if (path.size() >= 2 && path[1] == ':') {
        char d = Disk::upper_ascii(path[0]);
        if (d < 'A' || d > 'Z') return std::nullopt;
        out.drive = d;
        path.remove_prefix(2);
    }
    while (!path.empty()) {
        // Both separators by hand: find_first_of looks each character up in the set.
        std::size_t end = 0;
        while (end < path.size() && path[end] != '\\' && path[end] != '/') ++end;
        if (end == path.size()) end = path.npos;
        std::string_view part = path.substr(0, end);
        path = end == path.npos ? std::string_view{} : path.substr(end + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!out.components.empty()) out.components.pop_back();
            continue;
        }
        out.components.emplace_back(part);
    }
    return out;
}

}  // namespace machine
