// Reading the swap figures out of a meminfo file.
#include "system/drivers/host/Meminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

constexpr std::size_t meminfo_cap = 64 * 1024;

// The value of "key:   N kB" in kibibytes, when the line is there and well formed.
std::optional<std::int64_t> kibibytes_of(std::string_view text, std::string_view key) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string_view line = text.substr(at, end == text.npos ? text.npos : end - at);
        at = end == text.npos ? text.size() : end + 1;
        if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != ':') continue;
        line.remove_prefix(key.size() + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        std::int64_t value = 0;
        std::size_t digits = 0;
        for (; digits < line.size() && line[digits] >= '0' && line[digits] <= '9'; ++digits) {
            value = value * 10 + (line[digits] - '0');
            // 2^53 KiB (8 EiB) or more is no swap a machine has, and in bytes it would not fit
            // 64 bits; stopping here also keeps the next digit from overflowing.
            if (value >= (std::int64_t(1) << 53)) return std::nullopt;
        }
        if (digits == 0) return std::nullopt;
        line.remove_prefix(digits);
        if (line != " kB") return std::nullopt;
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<SwapFigures> parse_meminfo_swap(std::string_view text) {
    auto total = kibibytes_of(text, "SwapTotal");
    auto free = kibibytes_of(text, "SwapFree");
    if (!total || !free) return std::nullopt;
    // The kernel samples the two apart; a free figure above the total means nothing is in use.
    SwapFigures f;
    f.free = *free * 1024;
    f.in_use = *total > *free ? (*total - *free) * 1024 : 0;
    return f;
}

MeminfoReading read_meminfo_swap(const std::string& path) {
    MeminfoReading out;
    // Non-blocking, so that a FIFO put in its place cannot hang a check.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        out.why = error_words(errno);
        return out;
    }
    struct stat st {};
    std::string text;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        out.why = "not a plain file";
    } else {
        char chunk[4096];
        while (text.size() <= meminfo_cap) {
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) out.why = error_words(errno);
            if (n <= 0) break;
            text.append(chunk, std::size_t(n));
        }
        if (out.why.empty() && text.size() > meminfo_cap) out.why = "larger than a meminfo file";
    }
    close(fd);
    if (!out.why.empty()) return out;
    out.swap = parse_meminfo_swap(text);
    if (!out.swap) out.why = "no SwapTotal and SwapFree in kB";
    return out;
}

std::string error_words(int error) {
    switch (error) {
        case ENOENT: return "does not exist";
        case ENOTDIR: return "not a folder";
        case EACCES:
        case EPERM: return "permission denied";
        case ELOOP: return "too many symbolic links";
        case ENAMETOOLONG: return "name too long";
        default: {
            std::string s = std::strerror(error);
            if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = char(s[0] - 'A' + 'a');
            return s;
        }
    }
}

}  // namespace host
