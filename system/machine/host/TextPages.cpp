// Handing back the program's own code pages: the mapping that holds this code, as /proc/self/smaps describes it.
#include "system/machine/host/TextPages.h"

#include <sys/mman.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace host {

TextRelease release_program_text() {
    TextRelease r;
    std::FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (!smaps) return r;
    auto here = reinterpret_cast<std::uintptr_t>(&release_program_text);
    std::uintptr_t start = 0, end = 0;
    bool inside = false, executable = false;
    unsigned long long rss_kib = 0, anonymous_kib = 0;
    char line[512];
    while (std::fgets(line, sizeof line, smaps)) {
        std::uintptr_t from = 0, to = 0;
        char perms[5] = {};
        // A mapping's header: "from-to perms offset ..."; its fields follow as "Name: value kB".
        if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %4s", &from, &to, perms) == 3) {
            if (inside) break;
            if (here >= from && here < to) {
                inside = true;
                executable = std::strcmp(perms, "r-xp") == 0;
                start = from, end = to;
            }
            continue;
        }
        if (!inside) continue;
        std::sscanf(line, "Rss: %llu kB", &rss_kib);
        std::sscanf(line, "Anonymous: %llu kB", &anonymous_kib);
    }
    std::fclose(smaps);
    if (!inside || !executable) return r;
    r.mapping = end - start;
    r.resident = std::size_t(rss_kib) * 1024;
    if (anonymous_kib != 0) return r;
    // The mapping is private and read-only: its pages come back from the file as they were.
    // MADV_PAGEOUT would go further and evict them from the page cache, but the kernel does that
    // only for a file the user may write, which an installed program is not.
    r.released = madvise(reinterpret_cast<void*>(start), r.mapping, MADV_DONTNEED) == 0;
    return r;
}

}  // namespace host
