// Placing the Windows directory's host folder among the drive letters.
#include "system/drivers/host/WindowsPlacement.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "system/machine/Trace.h"
#include "system/drivers/host/HostNames.h"
#include "system/drivers/host/Meminfo.h"

namespace host {

WindowsPlacement place_windows_directory(const std::map<char, std::string>& drives, const std::string& folder) {
    WindowsPlacement out;
    if (folder.empty()) return out;
    RealFolder found = real_folder(folder);
    if (found.path.empty()) {
        out.problem = "Windows directory " + folder + ": " + found.why;
        return out;
    }
    // One that cannot be listed or entered would only ever show no swap file.
    if (access(found.path.c_str(), R_OK | X_OK) != 0) {
        out.problem = "Windows directory " + folder + ": " + error_words(errno);
        return out;
    }
    const std::string& real = found.path;
    out.folder = real;
    // The drive whose folder holds it most closely, as long as DOS can spell the rest of the way
    // within what the program's search passes.
    std::vector<std::pair<char, std::string>> holders;
    for (const auto& [letter, root] : drives) {
        if (root == "/" || real == root || real.starts_with(root + "/")) holders.emplace_back(letter, root);
    }
    std::stable_sort(holders.begin(), holders.end(),
                     [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
    std::string too_long;
    for (const auto& [letter, root] : holders) {
        std::string rest = real.substr(root == "/" ? 0 : root.size());
        std::string dos = std::string(1, letter) + ":";
        bool spelled = true;
        std::string_view tail = rest;
        while (spelled && !tail.empty()) {
            tail.remove_prefix(1);  // the '/'
            std::size_t end = tail.find('/');
            auto oem = utf8_to_oem(tail.substr(0, end));
            spelled = oem.has_value();
            if (spelled) dos += "\\" + *oem;
            tail = end == tail.npos ? std::string_view{} : tail.substr(end);
        }
        if (dos.size() == 2) dos += "\\";
        if (spelled && dos.size() <= windows_directory_max) {
            out.dos_path = dos;
            return out;
        }
        if (spelled && too_long.empty()) too_long = dos;
    }
    // A folder DOS cannot spell, or spells too long, becomes the root of a letter of its own.
    for (char letter = 'Z'; letter >= 'C'; --letter) {
        if (!drives.count(letter)) {
            out.own_letter = letter;
            out.dos_path = std::string(1, letter) + ":\\";
            BRINDLOW_TRACE(disk, "Windows directory %s: %s; it is the root of %c:", real.c_str(),
                           too_long.empty() ? "DOS cannot spell it"
                                            : ("its DOS path has " + std::to_string(too_long.size()) +
                                               " characters")
                                                  .c_str(),
                           letter);
            return out;
        }
    }
    out.problem = "Windows directory " + folder + ": " +
                  (too_long.empty() ? std::string("DOS cannot spell it")
                                    : "its DOS path " + too_long + " is longer than " +
                                          std::to_string(windows_directory_max) + " characters") +
                  ", and no drive letter is left to make it the root of one";
    return out;
}

}  // namespace host
