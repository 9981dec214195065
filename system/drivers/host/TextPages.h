// Handing the kernel back the resident pages of the program's own code, and of the shared libraries' code, which start-up ran through; and the stack it went deep into.
#pragma once

#include <cstddef>

namespace host {

struct TextRelease {
    std::size_t mapping = 0;   // bytes of the program's code mapping found, 0 for none
    std::size_t resident = 0;  // bytes of it resident before
    bool released = false;     // false when the mapping holds written pages, or the kernel refused
    // Bytes that were resident in the shared objects' clean mappings (code and read-only data)
    // handed back with it.
    std::size_t libraries = 0;
    // Bytes that were resident in the main thread's stack before, when the call was made on it.
    std::size_t stack = 0;
};

// Unmaps the resident pages of the executable mapping that holds this code, so that only what runs
// afterwards is mapped again, from the page cache; and the same for every shared object's code and
// read-only data. Only read-only mappings of the files that hold code are touched, and not one of
// them that has a written page (a debugger's breakpoint, the data the loader relocated): dropping
// such a page would lose the writing. Called on the main thread, it unmaps that stack below its own
// frame as well: what start-up's deepest calls left there is dead, and the kernel gives zeroed
// pages to a call that reaches as deep again.
TextRelease release_program_text();

}  // namespace host
