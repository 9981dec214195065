// The host disk: DOS drive letters mapped onto Linux folders, read and never written.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "system/machine/Disk.h"

namespace host {

struct HostDiskSetup {
    std::map<char, std::string> drives;  // 'C'..'Z' to a host folder
    std::string windows_folder;          // host folder of the Windows directory
};

// The set-up the environment asks for: BRINDLOW_DRIVE_C .. BRINDLOW_DRIVE_Z (C: is "/" unless
// set) and BRINDLOW_WINDOWS (else $XDG_CONFIG_HOME/brindlow, else ~/.config/brindlow).
HostDiskSetup disk_setup_from_environment();

// Names pass between the host's UTF-8 and OEM. A host name that OEM cannot spell (a character
// outside the code page, a byte sequence that is no UTF-8, a character DOS reserves for paths
// and patterns) cannot be named through DOS; as the last component of a search it must also fit
// a DOS name of 12 characters, else the search passes it by.
class HostDisk : public machine::Disk {
public:
    explicit HostDisk(HostDiskSetup setup);

    std::string windows_directory() override { return windows_dir_; }
    machine::FindResult find_first(std::string_view path, std::uint8_t mask) override;
    std::optional<std::int32_t> free_space(char letter) override;
    std::optional<std::string> read_file(std::string_view path, std::size_t cap) override;

    // What the set-up lacks, for a message ("" when nothing): a drive folder or a Windows
    // directory that does not exist.
    const std::string& problem() const { return problem_; }
    // The host folder a letter stands for, "" when it is unmapped.
    std::string folder_of(char letter) const;

private:
    std::optional<std::string> host_folder_of(const machine::DosPath& path, std::size_t depth) const;
    void place_windows_directory(const std::string& folder);

    std::map<char, std::string> drives_;  // resolved host folders
    std::string windows_dir_;
    std::string problem_;
};

}  // namespace host
