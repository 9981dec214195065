// Where the Windows directory shows to DOS: on the drive that holds it most closely, else as a letter of its own.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace host {

// The longest Windows directory DOS takes whole in the program's search for its swap file:
// DOS takes 79 characters of a search path, and "\win386.swp" follows the directory.
constexpr std::size_t windows_directory_max = 79 - 11;

struct WindowsPlacement {
    std::string dos_path;  // "C:\WINDOWS"; empty when it has no place
    char own_letter = 0;   // the letter it was given the root of, 0 for none
    std::string folder;    // the host folder, resolved
    std::string problem;   // why it has no place, for a message
};

// drives: the letters' host folders, resolved. A folder DOS cannot spell, or spells longer than
// windows_directory_max, takes the first free letter counting back from Z:.
WindowsPlacement place_windows_directory(const std::map<char, std::string>& drives, const std::string& folder);

}  // namespace host
