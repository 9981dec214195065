// Handing back the pages of the program's and the shared objects' code: their mappings, as /proc/self/smaps describes them.
#include "system/drivers/host/TextPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace host {
namespace {

struct Mapping {
    std::uintptr_t from = 0, to = 0;
    char perms[5] = {};
    std::string file;  // empty for anything that is not a file: the heap, the stack, the vDSO
    bool stack = false;  // the main thread's
    unsigned long long rss_kib = 0, anonymous_kib = 0;
    bool executable() const { return std::strcmp(perms, "r-xp") == 0; }
    bool read_only() const { return std::strcmp(perms, "r--p") == 0; }
};

std::vector<Mapping> read_mappings() {
    std::vector<Mapping> maps;
    std::FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (!smaps) return maps;
    maps.reserve(64);
    char line[4096 + 128];
    while (std::fgets(line, sizeof line, smaps)) {
        Mapping m;
        int name_at = 0;
        // A mapping's header: "from-to perms offset dev inode [name]"; its fields follow as "Name: value kB".
        if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %4s %*s %*s %*s %n", &m.from, &m.to, m.perms, &name_at) >= 3 &&
            name_at > 0) {
            if (line[name_at] == '/') {
                m.file = line + name_at;
                if (!m.file.empty() && m.file.back() == '\n') m.file.pop_back();
            }
            m.stack = std::strncmp(line + name_at, "[stack]", 7) == 0;
            maps.push_back(std::move(m));
            continue;
        }
        if (maps.empty()) continue;
        std::sscanf(line, "Rss: %llu kB", &maps.back().rss_kib);
        std::sscanf(line, "Anonymous: %llu kB", &maps.back().anonymous_kib);
    }
    std::fclose(smaps);
    return maps;
}

// A private mapping that was never written: its pages come back from the file as they were.
// MADV_PAGEOUT would go further and evict them from the page cache, but the kernel does that only
// for a file the user may write, which an installed program or library is not.
bool hand_back(const Mapping& m) {
    return m.anonymous_kib == 0 && madvise(reinterpret_cast<void*>(m.from), m.to - m.from, MADV_DONTNEED) == 0;
}

}  // namespace

// Not inlined, so that its own frame is the one the stack is kept down to.
__attribute__((noinline)) TextRelease release_program_text() {
    TextRelease r;
    std::vector<Mapping> maps = read_mappings();
    auto here = reinterpret_cast<std::uintptr_t>(&release_program_text);
    // Below this frame only the calls still to come in here run: madvise's wrapper and the
    // kernel's entry. Two pages below it are left as they are, for them and for a signal handler.
    volatile char frame_marker = 0;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto frame = reinterpret_cast<std::uintptr_t>(&frame_marker);
    // The files that hold code are the program and the shared objects it runs; their read-only
    // mappings are their code and constants. A data file someone mapped read-only is left alone.
    std::vector<const std::string*> objects;
    for (const Mapping& m : maps)
        if (m.executable() && !m.file.empty()) objects.push_back(&m.file);
    auto holds_code = [&](const std::string& file) {
        for (const std::string* o : objects)
            if (*o == file) return true;
        return false;
    };
    for (const Mapping& m : maps) {
        if (m.stack && frame >= m.from && frame < m.to) {
            std::uintptr_t top = (frame & ~(page - 1)) - 2 * page;
            if (top > m.from && madvise(reinterpret_cast<void*>(m.from), top - m.from, MADV_DONTNEED) == 0)
                r.stack = std::size_t(m.rss_kib) * 1024;
            continue;
        }
        if (here >= m.from && here < m.to) {
            if (!m.executable()) continue;
            r.mapping = m.to - m.from;
            r.resident = std::size_t(m.rss_kib) * 1024;
            r.released = hand_back(m);
            continue;
        }
        if (m.file.empty() || m.rss_kib == 0 || !(m.executable() || m.read_only()) || !holds_code(m.file)) continue;
        if (hand_back(m)) r.libraries += std::size_t(m.rss_kib) * 1024;
    }
    return r;
}

}  // namespace host
