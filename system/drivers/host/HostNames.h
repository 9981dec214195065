// How host names, folders and times show through DOS: OEM and UTF-8 spellings, resolved folders, packed stamps.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "system/machine/Disk.h"

namespace host {

// The longest name DOS shows for an entry (8.3).
constexpr std::size_t dos_name_max = 12;

std::string oem_to_utf8(std::string_view oem);

// The OEM spelling of a host name, if DOS can name it at all: a character outside the code page,
// a byte sequence that is no UTF-8 or a character DOS reserves for paths and patterns cannot be.
std::optional<std::string> utf8_to_oem(std::string_view name);

// An OEM spelling folded to upper case, as DOS compares names.
std::string folded(std::string_view oem);

// folder + "/" + name, without doubling the root's slash.
std::string join(const std::string& folder, std::string_view name);

// The folder a host path names, resolved (links followed); else why not, in the host's words.
struct RealFolder {
    std::string path;
    std::string why;
};
RealFolder real_folder(const std::string& path);

// A host time as DOS packs it in an entry, within the years DOS can hold (1980 to 2107).
void dos_stamp(std::time_t when, machine::DirEntry& e);

}  // namespace host
