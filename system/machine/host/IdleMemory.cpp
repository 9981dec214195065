// Giving back the font engine and the heap's free pages before a sleep.
#include "system/machine/host/IdleMemory.h"

#include <malloc.h>

#include "system/machine/fonts/Fonts.h"

namespace host {

void release_idle_memory() {
    if (machine::fonts::release_faces()) malloc_trim(0);
}

}  // namespace host
