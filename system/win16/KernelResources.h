// The program's resources: the files of resources/, compiled in by the build and found by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace win16 {

// The generated table (the build writes it from resources/); a null name ends it.
struct EmbeddedFile {
    const char* name;  // the file's name, "ICON_9.ico"
    const unsigned char* data;
    std::size_t size;
};
extern const EmbeddedFile embedded_files[];
extern const std::size_t embedded_file_count;

struct Resource {
    std::string_view name;  // the file's name without its extension: "ICON_9", "AboutStrip"
    std::string_view file;  // "ICON_9.ico"
    std::span<const std::uint8_t> bytes;
};

// A resource by name, without regard to case as the platform finds them; with an extension (".ico",
// ".bmp", ".txt"), only a file of that kind. A full file name matches too. Null when there is none.
const Resource* find_resource(std::string_view name, std::string_view extension = {});

// Every resource, in file-name order.
const std::vector<Resource>& all_resources();

}  // namespace win16
