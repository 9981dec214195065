// DOS functions 1Ah, 4Eh and 36h, and the later 714Eh, 71A1h and 7303h, over the machine's disk, and the ANSI/OEM conversions they need.
#include "system/win16/Dos.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <optional>

#include "system/machine/Disk.h"
#include "system/machine/Machine.h"
#include "system/win16/LittleEndian.h"
#include "system/win16/Reset.h"

namespace win16 {
namespace {

TSearchRec* dta = nullptr;

// The long-name searches begun and not yet ended; a handle is its slot's number plus one.
constexpr std::size_t long_searches_max = 16;
std::bitset<long_searches_max> long_searches;

ResetHook reset_dos([] {
    dta = nullptr;
    long_searches.reset();
});

constexpr Word dos_too_many_open_files = 4;
constexpr Word dos_invalid_handle = 6;
constexpr Word dos_invalid_drive = 15;
constexpr Word dos_bad_length = 24;
constexpr std::size_t long_path_max = 259;

// The plain letter of each Latin-1 letter 0xC0..0xFF, for those that OEM lacks.
constexpr char latin1_plain[65] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUY_saaaaaaaceeeeiiiidnooooo/ouuuuy_y";

constexpr char unmappable = '_';

// The 11 characters of the name as DOS keeps a search template: base and extension padded with
// blanks, '*' spread into '?'.
void write_template(Byte* out, std::string_view name) {
    std::memset(out, ' ', 11);
    std::size_t dot = name.rfind('.');
    std::string_view base = dot == name.npos ? name : name.substr(0, dot);
    std::string_view ext = dot == name.npos ? std::string_view{} : name.substr(dot + 1);
    auto fill = [](Byte* to, std::size_t width, std::string_view part) {
        for (std::size_t i = 0; i < width && i < part.size(); ++i) {
            if (part[i] == '*') {
                std::memset(to + i, '?', width - i);
                return;
            }
            to[i] = machine::oem_upper(static_cast<unsigned char>(part[i]));
        }
    };
    fill(out, 8, base);
    fill(out + 8, 3, ext);
}

// The free bytes as DOS counts them: sectors of bytes_per_sector, clusters of sectors_per_cluster,
// each count a double word. Sectors of 512 bytes where they divide the figure, else of the
// largest power of two that does; clusters grow by halves until their count fits. So a figure
// comes through whole when what is left after its twos fits 32 bits (any below 2^32, any in
// whole 4 KiB blocks below 16 TiB); past that, less than a cluster is lost, under a 2^31st of it.
void count_free(TExtFreeSpace& out, std::uint64_t bytes) {
    std::uint64_t sector = 512;
    while (sector > 1 && bytes % sector != 0) sector /= 2;
    std::uint64_t clusters = bytes / sector;
    std::uint64_t per_cluster = 1;
    while (clusters > 0xFFFFFFFFu) {
        clusters >>= 1;
        per_cluster <<= 1;
    }
    // Below 2^63 bytes there are at most 31 halvings, so these products stay within 64 bits.
    const std::uint64_t sectors = std::min<std::uint64_t>(clusters * per_cluster, 0xFFFFFFFFu);
    put_le32(out.sectors_per_cluster, DWORD(per_cluster));
    put_le32(out.bytes_per_sector, DWORD(sector));
    // The disk tells only what is free; the drive's totals are given as that.
    for (Byte* count : {out.free_clusters, out.total_clusters, out.free_units, out.total_units})
        put_le32(count, DWORD(clusters));
    put_le32(out.free_sectors, DWORD(sectors));
    put_le32(out.total_sectors, DWORD(sectors));
}

void put_dos_stamp(Byte* time, const machine::DirEntry& e) {
    put_le16(time, e.time);
    put_le16(time + 2, e.date);
}

}  // namespace

machine::Disk& current_disk() {
    static machine::Disk nothing;
    machine::Disk* disk = machine::current().disk;
    return disk ? *disk : nothing;
}

std::string ansi_to_oem(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (char ch : ansi) {
        auto c = static_cast<unsigned char>(ch);
        char32_t u = machine::cp1252_to_unicode(c);
        if (u == 0xFFFD) {
            out += unmappable;
        } else if (auto oem = machine::unicode_to_oem(u)) {
            out += char(*oem);
        } else if (c >= 0xC0) {
            out += latin1_plain[c - 0xC0];
        } else {
            out += unmappable;
        }
    }
    return out;
}

std::string oem_to_ansi(std::string_view oem) {
    std::string out;
    out.reserve(oem.size());
    for (char ch : oem) {
        auto ansi = machine::unicode_to_cp1252(machine::oem_to_unicode(static_cast<unsigned char>(ch)));
        out += ansi ? char(*ansi) : unmappable;
    }
    return out;
}

}  // namespace win16

void DosSetDTA(TSearchRec* rec) { win16::dta = rec; }

Word DosFindFirst(LPCSTR path, Word attr_mask) {
    if (!path) return Word(machine::DosError::path_not_found);
    // DOS takes a path of at most 79 characters from the run time's buffer.
    std::string oem = win16::ansi_to_oem(std::string_view(path, strnlen(path, 79)));
    machine::Disk& disk = win16::current_disk();
    auto mask = Byte(attr_mask & 0xFF);
    machine::FindResult found = disk.find_first(oem, mask);
    if (found.error != machine::DosError::none) return Word(found.error);
    if (!win16::dta) return 0;

    TSearchRec& rec = *win16::dta;
    std::memset(&rec, 0, sizeof rec);
    auto where = machine::split_dos_path(oem, disk.current_drive());
    rec.reserved[0] = Byte(where ? where->drive - 'A' + 1 : 0);
    win16::write_template(rec.reserved + 1, where && !where->components.empty()
                                         ? std::string_view(where->components.back())
                                         : std::string_view{});
    rec.reserved[12] = mask;
    rec.attr = found.entry.attr;
    win16::put_le16(rec.time, found.entry.time);
    win16::put_le16(rec.time + 2, found.entry.date);
    win16::put_le32(rec.size, DWORD(machine::clamp_dos_size(found.entry.size)));
    // DOS leaves a zero-terminated name; the run time turns it into a length-prefixed one in the
    // program's character set.
    std::string name = win16::oem_to_ansi(std::string_view(found.entry.name).substr(0, 12));
    rec.name[0] = Byte(name.size());
    std::memcpy(rec.name + 1, name.data(), name.size());
    return 0;
}

LongInt DosDiskFree(Byte drive) {
    machine::Disk& disk = win16::current_disk();
    if (drive > 26) return -1;
    char letter = drive == 0 ? disk.current_drive() : char('A' + drive - 1);
    auto free = disk.free_space(letter);
    return free ? machine::clamp_dos_size(*free) : -1;
}

Word DosLongFindFirst(LPCSTR path, Word attr_mask, TLongSearchRec* data, Word* handle) {
    machine::Disk& disk = win16::current_disk();
    if (!disk.dos_extensions().long_find) return dosNoLongFind;
    if (!path || strnlen(path, win16::long_path_max + 1) > win16::long_path_max)
        return Word(machine::DosError::path_not_found);
    machine::FindResult found = disk.find_first(win16::ansi_to_oem(path), Byte(attr_mask & 0xFF));
    if (found.error != machine::DosError::none) return Word(found.error);
    if (handle) {
        std::size_t slot = 0;
        while (slot < win16::long_searches_max && win16::long_searches.test(slot)) ++slot;
        if (slot == win16::long_searches_max) return win16::dos_too_many_open_files;
        win16::long_searches.set(slot);
        *handle = Word(slot + 1);
    }
    if (!data) return 0;

    TLongSearchRec& rec = *data;
    std::memset(&rec, 0, sizeof rec);
    const machine::DirEntry& e = found.entry;
    win16::put_le32(rec.attr, e.attr);
    // The disk keeps one stamp, the last write's.
    win16::put_dos_stamp(rec.written, e);
    const auto size = std::uint64_t(std::max<std::int64_t>(e.size, 0));
    win16::put_le32(rec.size_high, DWORD(size >> 32));
    win16::put_le32(rec.size_low, DWORD(size & 0xFFFFFFFFu));
    std::string name = win16::oem_to_ansi(e.name);
    std::memcpy(rec.long_name, name.data(), std::min(name.size(), sizeof rec.long_name - 1));
    return 0;
}

Word DosLongFindClose(Word handle) {
    if (!win16::current_disk().dos_extensions().long_find) return dosNoLongFind;
    if (handle == 0 || handle > win16::long_searches_max || !win16::long_searches.test(handle - 1u))
        return win16::dos_invalid_handle;
    win16::long_searches.reset(handle - 1u);
    return 0;
}

Word DosExtFreeSpace(LPCSTR root, TExtFreeSpace* data, Word length) {
    machine::Disk& disk = win16::current_disk();
    if (!disk.dos_extensions().free_space) return dosNoExtFreeSpace;
    if (!data || length < sizeof(TExtFreeSpace)) return win16::dos_bad_length;
    const char letter = root ? machine::Disk::upper_ascii(root[0]) : 0;
    if (letter < 'A' || letter > 'Z' || root[1] != ':' || root[2] != '\\' || root[3] != 0)
        return Word(machine::DosError::path_not_found);
    auto free = disk.free_space(letter);
    if (!free) return win16::dos_invalid_drive;
    std::memset(data, 0, sizeof *data);
    win16::put_le16(data->size, Word(sizeof *data));
    win16::count_free(*data, std::uint64_t(std::max<std::int64_t>(*free, 0)));
    return 0;
}
