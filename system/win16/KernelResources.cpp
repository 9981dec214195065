// Lookup of the embedded resources by name, case-insensitively.
#include "system/win16/KernelResources.h"

namespace win16 {
namespace {

// Builds a list of views over the embedded file table once, on first use, then searches it in
// order and returns the first match. Names and bytes are not copied, so results point into the
// compiled-in data. Case folding covers ASCII letters only.
bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::vector<Resource> build() {
    std::vector<Resource> list;
    for (std::size_t i = 0; i < embedded_file_count && embedded_files[i].name; ++i) {
        const EmbeddedFile& f = embedded_files[i];
        std::string_view file(f.name);
        std::size_t dot = file.rfind('.');
        Resource r;
        r.file = file;
        // Only the last dot splits the name: "a.b.ico" gives "a.b", while a name whose only dot
        // comes first is kept whole.
        r.name = dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot);
        r.bytes = std::span<const std::uint8_t>(f.data, f.size);
        list.push_back(r);
    }
    return list;
}

}  // namespace

const std::vector<Resource>& all_resources() {
    static const std::vector<Resource> list = build();
    return list;
}

const Resource* find_resource(std::string_view name, std::string_view extension) {
    for (const Resource& r : all_resources()) {
        // The name is a prefix of the file name, so the rest is the extension with its dot, or
        // empty.
        std::string_view ext = r.file.substr(r.name.size());
        if (!extension.empty() && !same_text(ext, extension)) continue;
        if (same_text(r.name, name) || same_text(r.file, name)) return &r;
    }
    return nullptr;
}

}  // namespace win16
