// Locating and measuring the swap file, and every figure and text made from it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/Unit1.h"
#include "system/runtime/Numbers.h"
#include "system/win16/Kernel.h"

using namespace std::string_view_literals;

namespace {

// The drive whose free space the swap file could take: C:, by number and by its root.
constexpr Byte swap_drive = 3;
constexpr char swap_drive_root[] = "C:\\";

Extended megabytes(Extended bytes) { return bytes / 1024.0L / 1024.0L; }

Extended dword(const Byte* b) {
    return Extended(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                    std::uint32_t(b[3]) << 24);
}

}  // namespace

void TForm1::SearchSwapFile() {
    ShortString path = SwapDir + "\\win386.swp"sv;
    DosSetDTA(&SwapFileRec);
    DosFindFirst(path.str().c_str(), faReadOnly);
    Word search = 0;
    Word result = DosLongFindFirst(path.str().c_str(), faReadOnly, &SwapFileLongRec, &search);
    if (result == 0) DosLongFindClose(search);
    HasLongFind = result != dosNoLongFind;
}

// Two double words make a size below 2^64, which Extended holds exactly.
Extended TForm1::SwapSize() const {
    if (HasLongFind) return dword(SwapFileLongRec.size_high) * 4294967296.0L + dword(SwapFileLongRec.size_low);
    const Byte* b = SwapFileRec.size;
    return LongInt(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                   std::uint32_t(b[3]) << 24);
}

// Three double words make up to 96 bits: in Extended the product is exact below 2^64 and is
// rounded beyond, never wrapped; so is its sum with the size.
Extended TForm1::FreeSpace() {
    TExtFreeSpace space;
    if (DosExtFreeSpace(swap_drive_root, &space, sizeof space) == 0)
        return dword(space.sectors_per_cluster) * dword(space.bytes_per_sector) * dword(space.free_clusters);
    return DosDiskFree(swap_drive);
}

Integer TForm1::LocateSwapFile() {
    UINT n = GetWindowsDirectory(DirBuffer, 255);
    // A directory too long for the buffer was not written; there is nothing to take from it.
    if (n >= 255) n = 0;
    SwapDir = ShortString(std::string_view(DirBuffer, n));
    SearchSwapFile();
    if (SwapFileRec.name[0] == 0)
        n = UINT(GetPrivateProfileString("386enh", "PagingDrive", DirBuffer, DirBuffer, 255, "system.ini"));
    SwapDir = ShortString(std::string_view(DirBuffer, n));
    return Integer(n);
}

void TForm1::MeasureSwap() {
    SearchSwapFile();
    Extended size = SwapSize();
    Extended total = FreeSpace() + size;
    // With nothing to share, the share is none rather than undefined.
    SwapPercent = total == 0 ? 0.0L : size / total * 100.0L;
}

ShortString TForm1::FormatFigures() {
    return FormatFloat("0.0", megabytes(SwapSize())) + " MB ("sv + FormatFloat("0", SwapPercent) + " %)"sv;
}

ShortString TForm1::TrayImageName() {
    std::int64_t k = Round(Extended(SwapPercent) / 6.25L);
    return ShortString("ICON_") + std::string_view(std::to_string(k + 2));
}

ShortString TForm1::TipText() { return ShortString("disk space used by swap file: ") + FormatFigures(); }

Integer TForm1::MeterValue() { return Integer(Round(SwapPercent)); }

ShortString TForm1::MiddleScaleText() {
    return FormatFloat("0.0", megabytes(FreeSpace() + SwapSize()) / 2.0L);
}

ShortString TForm1::RightScaleText() {
    return FormatFloat("0.0", megabytes(FreeSpace() + SwapSize()));
}

Integer TForm1::CentredLeft(Integer meterLeft, Integer meterWidth, Integer labelWidth) {
    return Integer(meterWidth / 2 + meterLeft - labelWidth / 2);
}

// The whole available space written with eight digits or more before the point (about 9.5 TiB
// and up) would run past the window's edge and be cut, so it stops at the edge instead.
Integer TForm1::RightEndLeft(Integer meterLeft, Integer meterWidth, Integer labelWidth, Integer roomRight) {
    return Integer(std::min(meterLeft + meterWidth - labelWidth / 2, roomRight - labelWidth));
}
