// The swap in use standing in for the Windows directory's win386.swp, read from a meminfo file at every check.
#include "system/drivers/host/SwapInUseDisk.h"

#include <cstdio>
#include <ctime>

#include "system/machine/Trace.h"
#include "system/drivers/host/HostNames.h"
#include "system/drivers/host/Meminfo.h"

namespace host {
namespace {

// Upper case, as DOS shows names. The comparisons with paths below go through DOS name matching,
// and the entry handed to the program carries this spelling.
constexpr std::string_view swap_file_name = "WIN386.SWP";

}  // namespace

// The Windows directory is asked for and split once, here. The checks below compare against that
// copy, so a later change of the host disk's answer would not move the swap file.
SwapInUseDisk::SwapInUseDisk(HostDisk& disk, std::string meminfo)
    : disk_(disk), meminfo_(std::move(meminfo)), windows_dir_(disk.windows_directory()) {
    if (auto split = machine::split_dos_path(windows_dir_, 'C')) windows_path_ = *split;
    if (!windows_dir_.empty() && windows_path_.drive != 'C')
        problem_ = "the Windows directory is " + windows_dir_ +
                   ", so the swap still free is that drive's free space, while the figures weigh the swap "
                   "in use against the free space of C:";
    BRINDLOW_TRACE(disk, "the swap file is the swap in use, from %s", meminfo_.c_str());
}

// True for a path exactly one component longer than the directory: with C:\WINDOWS, C:\WINDOWS\X
// passes and C:\WINDOWS\SYSTEM\X does not. The last component is not looked at; callers compare it
// themselves. The size check also keeps the loop's index within both lists.
bool SwapInUseDisk::in_windows_directory(const machine::DosPath& path) const {
    if (windows_dir_.empty() || path.drive != windows_path_.drive ||
        path.components.size() != windows_path_.components.size() + 1)
        return false;
    for (std::size_t i = 0; i < windows_path_.components.size(); ++i)
        if (!machine::same_dos_name(path.components[i], windows_path_.components[i])) return false;
    return true;
}

// Nothing while the meminfo cannot be read, which the host's user is told once each time it
// begins.
std::optional<machine::DirEntry> SwapInUseDisk::swap_in_use_entry() {
    MeminfoReading r = read_meminfo_swap(meminfo_);
    if (!r.swap) {
        if (!meminfo_failing_)
            std::fprintf(stderr,
                         "brindlow: %s: %s; the swap in use is shown as a missing swap file until it can be read\n",
                         meminfo_.c_str(), r.why.c_str());
        // Set after the message, so a run of failures prints one line. The next good read here
        // clears it, and a later failure is told again. swap_free() leaves the flag alone and only
        // traces.
        meminfo_failing_ = true;
        BRINDLOW_TRACE(disk, "meminfo %s cannot be read: %s", meminfo_.c_str(), r.why.c_str());
        return std::nullopt;
    }
    meminfo_failing_ = false;
    // Kept so that swap_free() has a figure to give when a later read fails.
    last_swap_free_ = r.swap->free;
    BRINDLOW_TRACE(disk, "meminfo %s read: swap in use %lld bytes, free %lld bytes", meminfo_.c_str(),
                   static_cast<long long>(r.swap->in_use), static_cast<long long>(r.swap->free));
    machine::DirEntry e;
    e.name = std::string(swap_file_name);
    e.attr = machine::attr_read_only;  // nobody writes to it through DOS
    e.size = r.swap->in_use;
    dos_stamp(std::time(nullptr), e);
    return e;
}

// A failed read gives the last figure read by either method, or 0 if none has succeeded yet.
std::optional<std::int64_t> SwapInUseDisk::swap_free() {
    MeminfoReading r = read_meminfo_swap(meminfo_);
    if (!r.swap) {
        BRINDLOW_TRACE(disk, "meminfo %s cannot be read: %s; the swap still free stays %lld bytes",
                       meminfo_.c_str(), r.why.c_str(), static_cast<long long>(last_swap_free_));
        return last_swap_free_;
    }
    last_swap_free_ = r.swap->free;
    BRINDLOW_TRACE(disk, "meminfo %s read: swap free %lld bytes", meminfo_.c_str(),
                   static_cast<long long>(r.swap->free));
    return r.swap->free;
}

// The swap in use stands in the Windows directory in place of any file of its name there.
machine::FindResult SwapInUseDisk::find_first(std::string_view path, std::uint8_t mask) {
    auto split = machine::split_dos_path(path, current_drive());
    // The last component may be a pattern: *.SWP matches the swap file too and is handled below.
    // Anything else is the host disk's.
    if (!split || split->components.empty() || !in_windows_directory(*split) ||
        !machine::dos_name_matches(split->components.back(), swap_file_name))
        return disk_.find_first(path, mask);
    auto e = swap_in_use_entry();
    if (e && machine::attributes_admitted(e->attr, mask)) return {machine::DosError::none, *e};
    // An exact name ends here, even if the host folder holds a real file of that name.
    if (!machine::has_wildcards(split->components.back())) return {machine::DosError::no_more_files, {}};
    return disk_.find_first(path, mask, swap_file_name);
}

std::optional<std::int64_t> SwapInUseDisk::free_space(char letter) {
    // Only a drive that has a host folder shows the free swap.
    if (!windows_dir_.empty() && Disk::upper_ascii(letter) == windows_path_.drive && !disk_.folder_of(letter).empty())
        return swap_free();
    return disk_.free_space(letter);
}

// The swap in use has no content to read.
std::optional<std::string> SwapInUseDisk::read_file(std::string_view path, std::size_t cap) {
    auto split = machine::split_dos_path(path, current_drive());
    if (split && !split->components.empty() && in_windows_directory(*split) &&
        machine::same_dos_name(split->components.back(), swap_file_name))
        return std::nullopt;
    return disk_.read_file(path, cap);
}

}  // namespace host
