// The swap in use and the swap still free, as the kernel counts them in a meminfo file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Bytes; partitions, files and zram all count, as the kernel adds them up.
struct SwapFigures {
    std::int64_t in_use = 0;
    std::int64_t free = 0;
    bool operator==(const SwapFigures&) const = default;
};

// SwapTotal and SwapFree of a meminfo text; nothing when either is missing or malformed.
std::optional<SwapFigures> parse_meminfo_swap(std::string_view text);

struct MeminfoReading {
    std::optional<SwapFigures> swap;
    std::string why;  // when there is nothing: what went wrong, for a message
};

// Reads the file at path (a plain file or a file of /proc, at most 64 KiB).
MeminfoReading read_meminfo_swap(const std::string& path);

// What an errno says, in the words of the host's messages ("does not exist", "not a folder",
// "permission denied", ...).
std::string error_words(int error);

}  // namespace host
