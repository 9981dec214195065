// DOS services of the run time: the search data area, find first, disk free space.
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

namespace win16 {

// The installed machine's disk, or one that has nothing on it when the machine brings none.
machine::Disk& current_disk();

// The code pages of the two sides: programs speak ANSI (1252), DOS and its disks OEM (437).
// Letters the other side lacks become their plain letter; anything else becomes '_', which can
// neither end a name early nor act as a wildcard.
std::string ansi_to_oem(std::string_view ansi);
std::string oem_to_ansi(std::string_view oem);

}  // namespace win16
