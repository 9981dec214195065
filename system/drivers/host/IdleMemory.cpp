// Giving back, before a sleep, the font engine and the heap's free pages after it or a hidden window's pixels went, and once the start or a window's showing is over, the heap's free pages it left, the code it ran and the stack it went deep into.
#include "system/drivers/host/IdleMemory.h"

#include <malloc.h>

#include <chrono>
#include <optional>

#include "system/machine/Surface.h"
#include "system/machine/Trace.h"
#include "system/machine/fonts/Fonts.h"
#include "system/drivers/host/TextPages.h"

namespace host {
namespace {

// The first sleep ends the program's own start; its first check and the tray host's docking of the
// icon come within the next second or so. A window that went away (its pixels given back) leaves
// behind the code its showing ran through in the same way. That code is handed back at the first
// sleep this much later, so that what comes back is what the checks and wake-ups run.
constexpr auto Settles = std::chrono::seconds(2);

void release_code_once_settled(bool window_went) {
    using Clock = std::chrono::steady_clock;
    static std::optional<Clock::time_point> due = Clock::now() + Settles;
    Clock::time_point now = Clock::now();
    if (window_went) due = now + Settles;
    if (!due || now < *due) return;
    due.reset();
    // What the start or the showing alone needed (form resources read, first pictures) has been
    // freed by now, in the middle of the heap, where no free gives pages back of its own accord.
    malloc_trim(0);
    TextRelease r = release_program_text();
    if (!r.mapping)
        BRINDLOW_TRACE(memory, "the program's code mapping was not found; its pages are kept");
    else if (r.released)
        BRINDLOW_TRACE(memory,
                       "the program's code handed back: %zu KiB resident of %zu KiB; the libraries' code and "
                       "constants: %zu KiB; the stack, of %zu KiB resident, all below the loop's wait",
                       r.resident / 1024, r.mapping / 1024, r.libraries / 1024, r.stack / 1024);
    else
        BRINDLOW_TRACE(memory, "the program's code is kept: written pages in it, or the kernel refused");
}

}  // namespace

void release_idle_memory() {
    // Both are asked every time: each lets go of its own.
    bool faces = machine::fonts::release_faces();
    bool pixels = machine::Surface::take_given_back() > 0;
    if (faces || pixels) malloc_trim(0);
    release_code_once_settled(pixels);
}

}  // namespace host
