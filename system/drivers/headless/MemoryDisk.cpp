// The headless disk's tree of drives, folders and files.
#include "system/drivers/headless/MemoryDisk.h"

#include <algorithm>

namespace headless {

// Keeps a DOS-like file system as one tree of nodes per drive, where a folder and a file are the
// same type and differ by the directory attribute. Additions go through one path that splits the
// DOS path, walks down creating missing folders, and then replaces or appends the last component.
// Lookups take the same walk without creating, so a search leaves the tree as it was. Each node
// owns its children, so dropping a node frees all below it, and node pointers stay valid while
// sibling lists grow.
struct MemoryDisk::Node {
    std::string name;
    std::uint8_t attr = 0;
    DosStamp stamp;
    std::int64_t size = 0;
    std::optional<std::string> content;  // only text files have one
    std::vector<std::unique_ptr<Node>> children;  // in the order they were added

    bool is_folder() const { return (attr & machine::attr_directory) != 0; }

    // The exact spelling wins over one that differs only in case.
    Node* child(std::string_view wanted) const {
        for (const auto& c : children)
            if (c->name == wanted) return c.get();
        for (const auto& c : children)
            if (machine::same_dos_name(c->name, wanted)) return c.get();
        return nullptr;
    }
};

struct MemoryDisk::Drive {
    Node root;
    // Starts as a set value of 0, not as nothing: a drive created on the way to a file then
    // reports 0 bytes free and still counts as a valid drive.
    std::optional<std::int64_t> free = 0;
};

MemoryDisk::MemoryDisk() = default;
MemoryDisk::~MemoryDisk() = default;

// Creates the drive if needed. A letter outside A to Z changes nothing. For example, -5 is stored
// as 0, while nullopt is stored as it is and makes free_space answer as it does for a drive that
// was never added.
void MemoryDisk::set_free_space(char letter, std::optional<std::int64_t> bytes) {
    Node* root = drive_root(letter, true);
    if (!root) return;
    // drive_root folds only its own copy of the letter, so the key has to be folded again here; a
    // lower-case letter would otherwise insert a null drive.
    drives_[Disk::upper_ascii(letter)]->free =
        bytes ? std::optional<std::int64_t>(std::max<std::int64_t>(*bytes, 0)) : std::nullopt;
}

void MemoryDisk::set_windows_directory(std::string dos_path) { windows_dir_ = std::move(dos_path); }

// Gives null for a character outside A to Z, and for an unknown drive unless create is set. The
// pointer stays good as the map grows, since each drive is allocated on its own.
MemoryDisk::Node* MemoryDisk::drive_root(char letter, bool create) {
    letter = Disk::upper_ascii(letter);
    if (letter < 'A' || letter > 'Z') return nullptr;
    auto it = drives_.find(letter);
    if (it == drives_.end()) {
        if (!create) return nullptr;
        it = drives_.emplace(letter, std::make_unique<Drive>()).first;
        it->second->root.attr = machine::attr_directory;
    }
    return &it->second->root;
}

// The folder holding the first depth components of path.
MemoryDisk::Node* MemoryDisk::walk(const machine::DosPath& path, std::size_t depth, bool create) {
    Node* node = drive_root(path.drive, create);
    for (std::size_t i = 0; node && i < depth; ++i) {
        Node* next = node->child(path.components[i]);
        if (!next && create) {
            auto folder = std::make_unique<Node>();
            folder->name = path.components[i];
            folder->attr = machine::attr_directory;
            // Taken before the move below; the node itself does not move, so the pointer remains
            // valid.
            next = folder.get();
            node->children.push_back(std::move(folder));
        }
        // A file in the middle of the path ends the walk with null. Nothing has been created by
        // then, because a folder made here is empty and every later step creates too.
        node = next && next->is_folder() ? next : nullptr;
    }
    return node;
}

// Puts a new, empty node at path and returns it for the caller to fill in; the parent owns it.
// With components A, B and C.TXT, the walk covers two of them and C.TXT becomes the node. Null
// when the path is only a drive root, or when a file stands where a folder is needed.
MemoryDisk::Node* MemoryDisk::add_entry(std::string_view path, std::uint8_t attr) {
    auto split = machine::split_dos_path(path, current_drive());
    if (!split || split->components.empty()) return nullptr;
    Node* parent = walk(*split, split->components.size() - 1, true);
    if (!parent) return nullptr;
    const std::string& name = split->components.back();
    auto fresh = std::make_unique<Node>();
    fresh->name = name;
    fresh->attr = attr;
    Node* out = fresh.get();
    auto same = std::find_if(parent->children.begin(), parent->children.end(),
                             [&](const auto& c) { return machine::same_dos_name(c->name, name); });
    // A replaced entry keeps its place in the order, which wildcard searches follow, but loses its
    // old content and, if it was a folder, everything in it.
    if (same != parent->children.end())
        *same = std::move(fresh);
    else
        parent->children.push_back(std::move(fresh));
    return out;
}

bool MemoryDisk::add_folder(std::string_view path, std::uint8_t attr) {
    return add_entry(path, std::uint8_t(attr | machine::attr_directory)) != nullptr;
}

bool MemoryDisk::add_file(std::string_view path, std::int64_t size, std::uint8_t attr, DosStamp stamp) {
    // The directory bit is masked out, so an attribute passed in cannot turn the file into a
    // folder.
    Node* node = add_entry(path, std::uint8_t(attr & ~machine::attr_directory));
    if (!node) return false;
    // Sizes are kept at 0 or above because read_file converts them to unsigned before comparing
    // with the cap.
    node->size = std::max<std::int64_t>(size, 0);
    node->stamp = stamp;
    return true;
}

bool MemoryDisk::add_text_file(std::string_view path, std::string content, std::uint8_t attr) {
    Node* node = add_entry(path, std::uint8_t(attr & ~machine::attr_directory));
    if (!node) return false;
    node->size = std::int64_t(content.size());
    node->content = std::move(content);
    return true;
}

bool MemoryDisk::remove(std::string_view path) {
    auto split = machine::split_dos_path(path, current_drive());
    if (!split || split->components.empty()) return false;
    Node* parent = walk(*split, split->components.size() - 1, false);
    if (!parent) return false;
    Node* victim = parent->child(split->components.back());
    if (!victim) return false;
    // Compares addresses, not names, so exactly the node that child chose goes, together with its
    // subtree.
    std::erase_if(parent->children, [&](const auto& c) { return c.get() == victim; });
    return true;
}

machine::FindResult MemoryDisk::find_first(std::string_view path, std::uint8_t mask) {
    // Recorded before the path is parsed, so that searches that fail are in the record too.
    searched_.emplace_back(path);
    auto split = machine::split_dos_path(path, current_drive());
    // A missing folder gives path_not_found, while a missing or filtered entry in an existing
    // folder gives no_more_files further down.
    if (!split || split->components.empty()) return {machine::DosError::path_not_found, {}};
    Node* folder = walk(*split, split->components.size() - 1, false);
    if (!folder) return {machine::DosError::path_not_found, {}};

    const std::string& pattern = split->components.back();
    const Node* found = nullptr;
    // A pattern takes the first entry, in the order of adding, that fits both name and mask. A
    // plain name is looked up once, and if the mask refuses it nothing else is tried.
    if (machine::has_wildcards(pattern)) {
        for (const auto& c : folder->children) {
            if (machine::dos_name_matches(pattern, c->name) && machine::attributes_admitted(c->attr, mask)) {
                found = c.get();
                break;
            }
        }
    } else {
        const Node* c = folder->child(pattern);
        if (c && machine::attributes_admitted(c->attr, mask)) found = c;
    }
    if (!found) return {machine::DosError::no_more_files, {}};

    machine::FindResult out;
    out.error = machine::DosError::none;
    // Twelve characters are the length of an 8.3 name with its dot, so LongFileName.txt is
    // reported as LongFileName.
    out.entry.name = found->name.substr(0, 12);
    out.entry.attr = found->attr;
    out.entry.time = found->stamp.time;
    out.entry.date = found->stamp.date;
    out.entry.size = found->size;
    return out;
}

std::optional<std::int64_t> MemoryDisk::free_space(char letter) {
    auto it = drives_.find(Disk::upper_ascii(letter));
    if (it == drives_.end()) return std::nullopt;
    return it->second->free;
}

std::optional<std::string> MemoryDisk::read_file(std::string_view path, std::size_t cap) {
    auto split = machine::split_dos_path(path, current_drive());
    if (!split || split->components.empty()) return std::nullopt;
    Node* folder = walk(*split, split->components.size() - 1, false);
    const Node* file = folder ? folder->child(split->components.back()) : nullptr;
    // The cap is inclusive: a file of 10 bytes is read with a cap of 10 and refused with 9.
    if (!file || file->is_folder() || std::uint64_t(file->size) > cap) return std::nullopt;
    // A file added by size alone reads as that many zero bytes.
    return file->content ? *file->content : std::string(std::size_t(file->size), '\0');
}

}  // namespace headless
