// KERNEL's profile functions: reading keys, sections and key lists from .ini files on the disk.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/machine/Disk.h"
#include "system/win16/Dos.h"
#include "system/win16/Kernel.h"

namespace win16 {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Lower case of an ANSI letter, so that names match as lstrcmpi compares them.
unsigned char ansi_lower(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c + ('a' - 'A');
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    switch (c) {
        case 0x8A: return 0x9A;  // Š
        case 0x8C: return 0x9C;  // Œ
        case 0x8E: return 0x9E;  // Ž
        case 0x9F: return 0xFF;  // Ÿ
        default: return c;
    }
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ansi_lower(static_cast<unsigned char>(a[i])) != ansi_lower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The profile's lines without their ends, blanks trimmed, comments and empty lines left out.
std::vector<std::string_view> profile_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find_first_of("\r\n");
        std::string_view line = trim(text.substr(0, end));
        text = end == text.npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.front() != ';') lines.push_back(line);
    }
    return lines;
}

// The section name of a "[name]" line; nothing for other lines.
std::optional<std::string_view> section_of(std::string_view line) {
    if (line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    return trim(line.substr(0, line.find(']')));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> key_of(std::string_view line) {
    std::size_t eq = line.find('=');
    if (eq == line.npos) return std::nullopt;
    return KeyLine{trim(line.substr(0, eq)), trim(line.substr(eq + 1))};
}

// The key lines of the first section of that name; a later section of the same name is not read.
std::vector<KeyLine> section_keys(const std::vector<std::string_view>& lines, std::string_view section) {
    std::vector<KeyLine> keys;
    bool found = false;
    for (std::string_view line : lines) {
        if (auto name = section_of(line)) {
            if (found) break;
            found = same_name(*name, section);
        } else if (found) {
            if (auto k = key_of(line)) keys.push_back(*k);
        }
    }
    return keys;
}

// The OEM path of a profile: a bare name lies in the Windows directory.
std::optional<std::string> profile_path(std::string_view ansi_name) {
    std::string name = ansi_to_oem(ansi_name);
    if (name.empty()) return std::nullopt;
    if (name.find_first_of("\\/:") != name.npos) return name;
    std::string dir = current_disk().windows_directory();
    if (dir.empty()) return std::nullopt;
    if (dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
    return dir + name;
}

std::optional<std::string> read_profile(LPCSTR file) {
    if (!file) return std::nullopt;
    auto path = profile_path(file);
    if (!path) return std::nullopt;
    auto text = current_disk().read_file(*path, profile_size_cap);
    if (!text || text->find('\0') != text->npos) return std::nullopt;
    return text;
}

int write_text(std::string_view text, LPSTR buffer, int size) {
    std::size_t n = std::min(text.size(), std::size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return int(n);
}

// Names each ended by a NUL, then one more NUL; when cut, the last name is cut short so that the
// list still ends in two NULs.
int write_list(const std::vector<std::string_view>& names, LPSTR buffer, int size) {
    std::string list;
    for (std::string_view n : names) {
        list += n;
        list += '\0';
    }
    if (list.size() + 1 <= std::size_t(size)) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return int(list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), std::size_t(size - 2));
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

}  // namespace
}  // namespace win16

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR buffer,
                            int size, LPCSTR file) {
    if (!buffer || size <= 0) return 0;
    // The default is copied before anything is written: callers pass their own buffer as it.
    std::string fallback = default_text ? default_text : "";
    auto text = win16::read_profile(file);
    std::vector<std::string_view> lines;
    if (text) lines = win16::profile_lines(*text);

    if (!section) {
        std::vector<std::string_view> names;
        for (std::string_view line : lines)
            if (auto name = win16::section_of(line)) names.push_back(*name);
        return win16::write_list(names, buffer, size);
    }
    std::vector<win16::KeyLine> keys = win16::section_keys(lines, section);
    if (!key) {
        std::vector<std::string_view> names;
        for (const auto& k : keys) names.push_back(k.key);
        return win16::write_list(names, buffer, size);
    }
    for (const auto& k : keys)
        if (win16::same_name(k.key, key)) return win16::write_text(k.value, buffer, size);
    return win16::write_text(fallback, buffer, size);
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR buffer, int size) {
    return GetPrivateProfileString(section, key, default_text, buffer, size, "win.ini");
}
