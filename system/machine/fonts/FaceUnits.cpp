// Reading head, hhea, OS/2 and post from a font file with a few small reads, so that metrics need no engine.
#include "system/machine/fonts/FaceUnits.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <vector>

namespace machine::fonts {
namespace {

class File {
public:
    explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File() {
        if (fd_ >= 0) ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool read(std::uint32_t offset, std::uint8_t* out, std::size_t n) const {
        if (fd_ < 0) return false;
        std::size_t got = 0;
        while (got < n) {
            ssize_t r = ::pread(fd_, out + got, n - got, off_t(offset) + off_t(got));
            if (r <= 0) return false;
            got += std::size_t(r);
        }
        return true;
    }

private:
    int fd_;
};

std::uint32_t u32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint16_t u16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }
int s16(const std::uint8_t* p) { return std::int16_t(u16(p)); }

constexpr std::uint32_t tag(const char (&t)[5]) {
    return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
           (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
}

// FNV-1a, 64 bits: a digest of a few hundred bytes, not a defence against a forged file.
std::uint64_t digest(std::uint64_t h, const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// Where a table is in the file, from the table directory.
struct Table {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

}  // namespace

std::optional<FaceUnits> read_face_units(const std::string& path, int index) {
    File file(path);
    std::array<std::uint8_t, 12> header{};
    if (!file.read(0, header.data(), header.size())) return std::nullopt;
    std::uint32_t directory = 0;
    if (u32(header.data()) == tag("ttcf")) {
        std::uint32_t count = u32(header.data() + 8);
        if (index < 0 || std::uint32_t(index) >= count) return std::nullopt;
        std::array<std::uint8_t, 4> at{};
        if (!file.read(12 + 4 * std::uint32_t(index), at.data(), at.size())) return std::nullopt;
        directory = u32(at.data());
        if (!file.read(directory, header.data(), header.size())) return std::nullopt;
    } else if (index != 0) {
        return std::nullopt;
    }
    std::uint32_t version = u32(header.data());
    if (version != 0x00010000 && version != tag("OTTO") && version != tag("true")) return std::nullopt;
    std::uint16_t tables = u16(header.data() + 4);
    std::vector<std::uint8_t> records(std::size_t(tables) * 16);
    if (!file.read(directory + 12, records.data(), records.size())) return std::nullopt;
    Table head, hhea, os2, post;
    for (std::uint16_t i = 0; i < tables; ++i) {
        const std::uint8_t* r = records.data() + std::size_t(i) * 16;
        Table t{u32(r + 8), u32(r + 12)};
        switch (u32(r)) {
        case tag("head"): head = t; break;
        case tag("hhea"): hhea = t; break;
        case tag("OS/2"): os2 = t; break;
        case tag("post"): post = t; break;
        default: break;
        }
    }
    std::array<std::uint8_t, 78> buf{};
    FaceUnits u;
    if (head.length < 54 || !file.read(head.offset, buf.data(), 54)) return std::nullopt;
    u.upem = u16(buf.data() + 18);
    // A font tool that changes any table rewrites its checksum in the directory and the file's
    // checksum in head (checkSumAdjustment); the index tells a collection's faces apart.
    std::uint64_t id = digest(0xcbf29ce484222325ull, header.data(), header.size());
    id = digest(id, records.data(), records.size());
    id = digest(id, buf.data() + 8, 4);
    std::uint8_t at[4] = {std::uint8_t(index >> 24), std::uint8_t(index >> 16), std::uint8_t(index >> 8), std::uint8_t(index)};
    u.identity = digest(id, at, 4) | 1;  // never 0, which means unknown
    if (u.upem < 16 || u.upem > 16384) return std::nullopt;
    if (hhea.length < 36 || !file.read(hhea.offset, buf.data(), 36)) return std::nullopt;
    u.hhea_ascender = s16(buf.data() + 4);
    u.hhea_descender = s16(buf.data() + 6);
    u.line_gap = s16(buf.data() + 8);
    u.max_advance = u16(buf.data() + 10);
    if (post.length < 12 || !file.read(post.offset, buf.data(), 12)) return std::nullopt;
    int position = s16(buf.data() + 8), thickness = s16(buf.data() + 10);
    u.underline_position = position - thickness / 2;
    u.underline_thickness = thickness;
    // Without an OS/2 table (or one too short for the Windows metrics) the cell is hhea's, as
    // FreeType's face ascender and descender are then.
    if (os2.length >= 78 && file.read(os2.offset, buf.data(), 78)) {
        u.avg_char_width = s16(buf.data() + 2);
        u.win_ascent = u16(buf.data() + 74);
        u.win_descent = u16(buf.data() + 76);
    } else {
        u.win_ascent = u.hhea_ascender;
        u.win_descent = -u.hhea_descender;
    }
    return u;
}

}  // namespace machine::fonts
