// The headless disk: drives, folders and files held in memory, set up by a test or a scenario.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/machine/Disk.h"

namespace headless {

struct DosStamp {
    std::uint16_t time = 0;
    std::uint16_t date = (1995 - 1980) << 9 | 8 << 5 | 24;  // a date DOS can show
};

// Paths are DOS paths in the OEM code page. Names keep the case they were added with and are
// found without regard to it. A letter that was never added is an invalid drive.
class MemoryDisk : public machine::Disk {
public:
    MemoryDisk();
    ~MemoryDisk() override;

    // Makes letter a drive with the given free space (below 0 counts as 0). Nothing makes the
    // free-space query fail as for an invalid drive, while the drive's files stay.
    void set_free_space(char letter, std::optional<std::int64_t> bytes);
    void set_windows_directory(std::string dos_path);
    // Which of the later DOS calls the machine offers; all of them unless set.
    void set_dos_extensions(machine::DosExtensions offered) { extensions_ = offered; }

    // Each creates the missing folders on the way (and the drive, with 0 bytes free). Adding
    // an entry that exists replaces it. False when the path names no entry under a drive root
    // or runs through a file.
    bool add_folder(std::string_view path, std::uint8_t attr = 0);
    bool add_file(std::string_view path, std::int64_t size, std::uint8_t attr = 0, DosStamp stamp = {});
    bool add_text_file(std::string_view path, std::string content, std::uint8_t attr = 0);

    // Takes a file or a folder (with everything in it) away; false when there was none.
    bool remove(std::string_view path);

    // Every path find_first was asked for, in order, as it arrived.
    const std::vector<std::string>& searched_paths() const { return searched_; }
    // A long run drops what it no longer needs, so that the record does not grow with every search.
    void clear_searched_paths() { searched_.clear(); }

    machine::DosExtensions dos_extensions() override { return extensions_; }
    std::string windows_directory() override { return windows_dir_; }
    machine::FindResult find_first(std::string_view path, std::uint8_t mask) override;
    std::optional<std::int64_t> free_space(char letter) override;
    std::optional<std::string> read_file(std::string_view path, std::size_t cap) override;

private:
    struct Node;
    Node* drive_root(char letter, bool create);
    Node* walk(const machine::DosPath& path, std::size_t depth, bool create);
    Node* add_entry(std::string_view path, std::uint8_t attr);

    struct Drive;
    std::map<char, std::unique_ptr<Drive>> drives_;
    std::string windows_dir_;
    std::vector<std::string> searched_;
    machine::DosExtensions extensions_ = machine::DosExtensions::all();
};

}  // namespace headless
