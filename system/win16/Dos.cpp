// DOS functions 1Ah, 4Eh and 36h over the machine's disk, and the ANSI/OEM conversions they need.
#include "system/win16/Dos.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "system/machine/Disk.h"
#include "system/machine/Machine.h"
#include "system/win16/LittleEndian.h"
#include "system/win16/Reset.h"

namespace win16 {
namespace {

TSearchRec* dta = nullptr;

ResetHook reset_dos([] { dta = nullptr; });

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
    win16::put_le32(rec.size, DWORD(found.entry.size));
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
    return free ? *free : -1;
}
