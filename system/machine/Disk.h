// The disk driver: DOS paths in the OEM code page in, directory entries, free space and file text out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace machine {

// What DOS can carry of a size or a free-space figure.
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
    std::int32_t size = 0;   // clamped to dos_size_max
};

struct FindResult {
    DosError error = DosError::path_not_found;
    DirEntry entry;  // meaningful only when error is none
};

class Disk {
public:
    virtual ~Disk() = default;

    // The Windows directory as a DOS path ("C:\WINDOWS"); empty when there is none.
    virtual std::string windows_directory() { return {}; }

    // The first entry that matches path (wildcards allowed in its last component) and that the
    // attribute mask admits.
    virtual FindResult find_first(std::string_view path, std::uint8_t mask) {
        (void)path;
        (void)mask;
        return {};
    }

    // Bytes an unprivileged user may still write on the drive (letter 'A'..'Z'), clamped to
    // dos_size_max; nothing for an invalid drive.
    virtual std::optional<std::int32_t> free_space(char letter) {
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

// ---- The OEM code page of the interface (437) --------------------------------------------------

// Unicode of the OEM characters 0x80..0xFF; 0x00..0x7F are ASCII.
inline constexpr char16_t oem437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char32_t oem_to_unicode(unsigned char c) { return c < 0x80 ? c : oem437_high[c - 0x80]; }

// The OEM byte of a character, nothing when the code page lacks it.
constexpr std::optional<unsigned char> unicode_to_oem(char32_t u) {
    if (u < 0x80) return static_cast<unsigned char>(u);
    for (unsigned i = 0; i < 128; ++i)
        if (oem437_high[i] == u) return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

// Upper case as DOS folds names: ASCII and the accented letters that have both cases in 437.
constexpr unsigned char oem_upper(unsigned char c) {
    switch (c) {
        case 0x87: return 0x80;  // ç
        case 0x81: return 0x9A;  // ü
        case 0x82: return 0x90;  // é
        case 0x84: return 0x8E;  // ä
        case 0x86: return 0x8F;  // å
        case 0x91: return 0x92;  // æ
        case 0x94: return 0x99;  // ö
        case 0xA4: return 0xA5;  // ñ
        default: return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
    }
}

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
        std::size_t end = path.find_first_of("\\/");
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
