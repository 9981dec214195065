// Giving back, before a sleep, the font engine and the heap's free pages after it or a hidden window's pixels went, and once the start is over, the code it ran.
#include "system/machine/host/IdleMemory.h"

#include <malloc.h>

#include <chrono>

#include "system/machine/Surface.h"
#include "system/machine/Trace.h"
#include "system/machine/fonts/Fonts.h"
#include "system/machine/host/TextPages.h"

namespace host {
namespace {

// The first sleep ends the program's own start; its first check and the tray host's docking of the
// icon come within the next second or so. The code all of that ran through is handed back at the
// first sleep after this much more, so that what comes back is what the checks and wake-ups run.
constexpr auto StartSettles = std::chrono::seconds(2);

void release_start_code() {
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point first_sleep = Clock::now();
    static bool done = false;
    if (done || Clock::now() - first_sleep < StartSettles) return;
    done = true;
    TextRelease r = release_program_text();
    if (!r.mapping)
        BRINDLOW_TRACE(memory, "the program's code mapping was not found; its pages are kept");
    else if (r.released)
        BRINDLOW_TRACE(memory, "the program's code handed back: %zu KiB resident of %zu KiB", r.resident / 1024,
                       r.mapping / 1024);
    else
        BRINDLOW_TRACE(memory, "the program's code is kept: written pages in it, or the kernel refused");
}

}  // namespace

void release_idle_memory() {
    // Both are asked every time: each lets go of its own.
    bool faces = machine::fonts::release_faces();
    bool pixels = machine::Surface::take_given_back() > 0;
    if (faces || pixels) malloc_trim(0);
    release_start_code();
}

}  // namespace host
