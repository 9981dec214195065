// DOS spellings of host names, resolved folders and DOS stamps of host times.
#include "system/drivers/host/HostNames.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "system/machine/CodePages.h"
#include "system/drivers/host/Meminfo.h"

namespace host {
namespace {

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

}  // namespace

std::string oem_to_utf8(std::string_view oem) {
    std::string out;
    for (char ch : oem) machine::append_utf8(out, machine::oem_to_unicode(static_cast<unsigned char>(ch)));
    return out;
}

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

std::string folded(std::string_view oem) {
    std::string out(oem);
    for (char& c : out) c = char(machine::oem_upper(static_cast<unsigned char>(c)));
    return out;
}

std::string join(const std::string& folder, std::string_view name) {
    std::string out;
    out.reserve(folder.size() + 1 + name.size());
    if (folder != "/") out += folder;
    out += '/';
    out += name;
    return out;
}

RealFolder real_folder(const std::string& path) {
    if (path.empty()) return {"", "is not set"};
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return {"", error_words(errno)};
    struct stat st {};
    if (stat(resolved, &st) != 0) return {"", error_words(errno)};
    if (!S_ISDIR(st.st_mode)) return {"", error_words(ENOTDIR)};
    return {resolved, ""};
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

}  // namespace host
