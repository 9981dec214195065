// The swap in use as the Windows directory's win386.swp: a disk over the host disk, its free space the swap still free.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "system/machine/Disk.h"
#include "system/drivers/host/HostDisk.h"

namespace host {

// On Linux a swap file does not grow, and partitions and zram have no file at all: the swap in
// use, as the kernel counts it in a meminfo file, is what is worth watching. Everything else is
// the host disk's.
class SwapInUseDisk : public machine::Disk {
public:
    SwapInUseDisk(HostDisk& disk, std::string meminfo = "/proc/meminfo");

    machine::DosExtensions dos_extensions() override { return disk_.dos_extensions(); }
    std::string windows_directory() override { return disk_.windows_directory(); }
    machine::FindResult find_first(std::string_view path, std::uint8_t mask) override;
    std::optional<std::int64_t> free_space(char letter) override;
    std::optional<std::string> read_file(std::string_view path, std::size_t cap) override;

    // What the host's user should know of the set-up ("" when nothing): the program weighs the
    // swap file against drive C:, whatever drive the Windows directory is on.
    const std::string& problem() const { return problem_; }

private:
    bool in_windows_directory(const machine::DosPath& path) const;
    std::optional<machine::DirEntry> swap_in_use_entry();
    std::optional<std::int64_t> swap_free();

    HostDisk& disk_;
    std::string meminfo_;
    std::string windows_dir_;
    machine::DosPath windows_path_;
    std::string problem_;
    std::int64_t last_swap_free_ = 0;  // what the drive shows while the meminfo cannot be read
    bool meminfo_failing_ = false;
};

}  // namespace host
