// Giving back the font engine, and the heap's free pages after it or a hidden window's pixels went, before a sleep.
#include "system/machine/host/IdleMemory.h"

#include <malloc.h>

#include "system/machine/Surface.h"
#include "system/machine/fonts/Fonts.h"

namespace host {

void release_idle_memory() {
    // Both are asked every time: each lets go of its own.
    bool faces = machine::fonts::release_faces();
    bool pixels = machine::Surface::take_given_back() > 0;
    if (faces || pixels) malloc_trim(0);
}

}  // namespace host
