// The host disk: DOS drive letters mapped onto Linux folders, read and never written.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "system/machine/Disk.h"

namespace host {

// The Windows directory of a set-up that has none of its own.
constexpr const char* memory_windows_directory = "C:\\WINDOWS";

// The letters' host folders and the Windows directory's, as the launcher was told them.
struct HostDiskSetup {
    std::map<char, std::string> drives;  // 'C'..'Z' to a host folder
    std::string windows_folder;          // host folder of the Windows directory; "" for none
    // No folder at all: the Windows directory is C:\WINDOWS, held in memory and empty, for a user
    // who has none of their own yet (a disk that wraps this one may show files in it).
    bool windows_in_memory = false;
    machine::DosExtensions dos = machine::DosExtensions::all();  // the later DOS calls offered
};

// Names pass between the host's UTF-8 and OEM. A host name that OEM cannot spell (a character
// outside the code page, a byte sequence that is no UTF-8, a character DOS reserves for paths
// and patterns) cannot be named through DOS; as the last component of a search it must also fit
// a DOS name of 12 characters, else the search passes it by.
//
// A folder's listing, needed only where a name is spelled in another case than the host's or is
// missing, is kept until the folder changes, so a check costs its stats however full the folder.
class HostDisk : public machine::Disk {
public:
    explicit HostDisk(HostDiskSetup setup);

    machine::DosExtensions dos_extensions() override { return dos_; }
    std::string windows_directory() override { return windows_dir_; }
    machine::FindResult find_first(std::string_view path, std::uint8_t mask) override {
        return find_first(path, mask, {});
    }
    // The same, passing by the entries DOS spells passed_by: the name a disk that wraps this one
    // shows a file of its own under.
    machine::FindResult find_first(std::string_view path, std::uint8_t mask, std::string_view passed_by);
    std::optional<std::int64_t> free_space(char letter) override;
    std::optional<std::string> read_file(std::string_view path, std::size_t cap) override;

    // What the set-up lacks, for a message ("" when nothing): a drive folder or a Windows
    // directory that cannot be used, and why.
    const std::string& problem() const { return problem_; }
    // The host folder a letter stands for, "" when it is unmapped.
    std::string folder_of(char letter) const;

private:
    struct FolderKey {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        struct timespec mtime {};
        struct timespec ctime {};
        bool operator==(const FolderKey& o) const;
    };
    // Names packed end to end, so a folder of 200,000 names costs a few megabytes.
    struct Listing {
        FolderKey key;
        bool trusted = false;  // kept for later checks
        std::string names;     // host names in byte order
        std::vector<std::uint32_t> name_end;
        std::string folds;  // each name's DOS spelling folded to upper case; empty where DOS has none
        std::vector<std::uint32_t> fold_end;
        std::vector<bool> spelled;         // whether DOS can spell the name
        std::vector<std::uint32_t> by_fold;  // the spelled names by folded spelling, then byte order
        // Open addressing on the folded spelling: 1 + where its names begin in by_fold, 0 free.
        std::vector<std::uint32_t> fold_table;

        std::size_t size() const { return name_end.size(); }
        std::string_view name(std::size_t i) const { return piece(names, name_end, i); }
        std::string_view fold(std::size_t i) const { return piece(folds, fold_end, i); }
        // Where the names of a folded spelling begin in by_fold; by_fold.size() when none.
        std::size_t first_of_fold(std::string_view key) const;
        static std::string_view piece(const std::string& all, const std::vector<std::uint32_t>& end, std::size_t i) {
            std::uint32_t from = i == 0 ? 0 : end[i - 1];
            return std::string_view(all).substr(from, end[i] - from);
        }
    };
    struct Found {
        std::string path;
        struct stat st {};
    };

    void add_problem(const std::string& text);
    // Within the Windows directory held in memory: 1 for the folder itself, 2 for a name in it,
    // 3 for one deeper; 0 outside it.
    int depth_in_memory(const machine::DosPath& path) const;
    std::optional<Found> host_folder_of(const machine::DosPath& path, std::size_t depth);
    std::optional<Found> host_name_in(const Found& folder, bool folder_stat_known, const std::string& component);
    // The folder's listing, read again unless kept (the one held for it, if any) still stands.
    const Listing* listing_of(const Found& folder, bool folder_stat_known, Listing* kept);

    std::map<char, std::string> drives_;  // resolved host folders
    std::string windows_dir_;
    bool windows_in_memory_ = false;
    std::string problem_;
    machine::DosExtensions dos_;

    std::unordered_map<std::string, Listing> listings_;  // by host folder
    std::unordered_set<std::string> walked_;              // DOS folders whose host spelling differs
};

}  // namespace host
