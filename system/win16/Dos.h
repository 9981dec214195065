// DOS services: the search data area, find first and disk free space of the run time, and the long-name find and extended free space of the later DOS.
#pragma once

#include <string>
#include <string_view>

#include "system/win16/WinTypes.h"

namespace machine {
class Disk;
}

// The 43-byte find data area, laid out as DOS writes it.
struct TSearchRec {
    Byte reserved[21];  // the system's search state
    Byte attr;
    Byte time[4];       // DOS time and date, packed
    Byte size[4];       // signed 32-bit, least significant byte first
    Byte name[13];      // after a successful search: length byte, then at most 12 characters
};
static_assert(sizeof(TSearchRec) == 43);

constexpr Byte faReadOnly = 0x01;
constexpr Byte faHidden = 0x02;
constexpr Byte faSysFile = 0x04;
constexpr Byte faVolumeID = 0x08;
constexpr Byte faDirectory = 0x10;
constexpr Byte faArchive = 0x20;

// Function 1Ah: makes rec the search data area.
void DosSetDTA(TSearchRec* rec);

// Function 4Eh: finds the first file matching path (ANSI text; at most its first 79 characters are
// passed on) whose attributes the mask admits, fills the data area and turns the found name into a
// length-prefixed ANSI text. Returns the DOS error code, 0 on success; on failure the data area is
// left as it was.
Word DosFindFirst(LPCSTR path, Word attr_mask);

// Function 36h: free bytes of drive (0 current, 1 = A:, 3 = C:), -1 for an invalid drive; at most
// 2^31 - 1.
LongInt DosDiskFree(Byte drive);

// ---- The later DOS: figures past 2 GiB ------------------------------------------------------------

// What a DOS without the call answers: the function number in the high byte, 0 in the low one.
constexpr Word dosNoLongFind = 0x7100;
constexpr Word dosNoExtFreeSpace = 0x7300;

// The find data of the long-name find, 318 bytes, laid out as DOS writes it. Double words are
// least significant byte first; each time is given in the DOS format, the time in the low word
// of its first double word and the date in the high one.
struct TLongSearchRec {
    Byte attr[4];
    Byte created[8];
    Byte accessed[8];
    Byte written[8];
    Byte size_high[4];  // the size is size_high * 2^32 + size_low
    Byte size_low[4];
    Byte reserved[8];
    Byte long_name[260];  // zero-terminated
    Byte short_name[14];  // zero-terminated; empty when the long name is the name DOS knows
};
static_assert(sizeof(TLongSearchRec) == 318);

// Function 714Eh, asked for DOS times and no required attributes: finds the first file matching
// path whose attributes the mask admits, as function 4Eh does, and fills data; the size is whole.
// The path is ANSI text of at most 259 characters, converted as the run time's find converts it,
// and the name comes back in ANSI. On success *handle is a search handle that function 71A1h
// must end (DOS has few of them; a null handle takes none); on failure data and *handle are left
// as they were.
Word DosLongFindFirst(LPCSTR path, Word attr_mask, TLongSearchRec* data, Word* handle);

// Function 71A1h: ends the search of handle.
Word DosLongFindClose(Word handle);

// The free space of the DOS of 32-bit file allocation tables, 44 bytes, laid out as DOS writes
// it; every count is a double word, least significant byte first. Free bytes are
// sectors_per_cluster * bytes_per_sector * free_clusters, a product of up to 96 bits.
struct TExtFreeSpace {
    Byte size[2];     // of what DOS wrote
    Byte version[2];  // 0
    Byte sectors_per_cluster[4];
    Byte bytes_per_sector[4];
    Byte free_clusters[4];
    Byte total_clusters[4];
    Byte free_sectors[4];
    Byte total_sectors[4];
    Byte free_units[4];   // clusters before any compression's adjustment
    Byte total_units[4];
    Byte reserved[8];
};
static_assert(sizeof(TExtFreeSpace) == 44);

// Function 7303h: the free space of the drive whose root root names ("C:\"), into data of
// length bytes (at least 44). Errors: 3 for a root that names no drive, 15 for an invalid drive,
// 24 for a buffer too short; data is left as it was then.
Word DosExtFreeSpace(LPCSTR root, TExtFreeSpace* data, Word length);

namespace win16 {

// The installed machine's disk, or one that has nothing on it when the machine brings none.
machine::Disk& current_disk();

// The code pages of the two sides: programs speak ANSI (1252), DOS and its disks OEM (437).
// Letters the other side lacks become their plain letter; anything else becomes '_', which can
// neither end a name early nor act as a wildcard.
std::string ansi_to_oem(std::string_view ansi);
std::string oem_to_ansi(std::string_view oem);

}  // namespace win16
