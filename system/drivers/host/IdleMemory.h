// What the host gives back before the program sleeps: the font engine, and the heap's free pages.
#pragma once

namespace host {

// After a burst of text (start-up, a window shown, a tip), the font engine goes, and after it or
// a window hidden, whose pixels went with it, the heap gives back the pages left free; a sleep
// with nothing of the kind costs nothing.
void release_idle_memory();

}  // namespace host
