// Handing the kernel back the resident pages of the program's own code, which start-up ran through.
#pragma once

#include <cstddef>

namespace host {

struct TextRelease {
    std::size_t mapping = 0;   // bytes of the code mapping found, 0 for none
    std::size_t resident = 0;  // bytes of it resident before
    bool released = false;     // false when the mapping holds written pages, or the kernel refused
};

// Unmaps the resident pages of the executable mapping that holds this code, so that only what runs
// afterwards is mapped again, from the page cache. Only that read-only, executable mapping is
// touched, and not even it when a page of it has been written (a debugger's breakpoint): dropping
// such a page would lose the writing.
TextRelease release_program_text();

}  // namespace host
