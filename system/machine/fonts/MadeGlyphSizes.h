// The outline sizes the forms draw at the usual screen resolutions, which tools/make_glyphs renders at build time and its test checks.
#pragma once

#include "system/machine/fonts/Fonts.h"

namespace machine::fonts {

struct SizeToMake {
    const char* family;
    Hinting hinting;
    bool bold;
    bool italic;
    int ppem;
};

// Every outline font the forms open, measured with BRINDLOW_DEBUG=fonts (the lines "..., em N,
// cell M" that do not say "own strike") while brindlow-sim shows the main window, the information
// window, the properties dialog and the About box with "ppi 96", "ppi 120", "ppi 144" and
// "ppi 192" in the scenario's set-up, and while the desktop test that shows them all under Xvfb
// (tests/desktop/trayer_test.cpp, EngineFree) runs at each of those resolutions; the desktop
// takes the resolution from Xft.dpi of the root's RESOURCE_MANAGER, 96 without one. A font a form opens only for its metrics is here as well: the
// table costs a few kilobytes a size, and a form that changes which of its fonts draws a text
// still loads no engine. "MS Sans Serif" is Liberation Sans with light hinting, "System" the same
// family with monochrome hinting (Fonts.cpp, face_settings); the own strikes need no table.
inline constexpr SizeToMake sizes_to_make[] = {
    // "MS Sans Serif": 11 and 12 the properties dialog at 96 ppi (its field and spin buttons), 13
    // the information window at 96 and the properties dialog's field at 120, 16 and 19 at 144,
    // 21, 24 and 26 at 192.
    {"Liberation Sans", Hinting::light, false, false, 11},
    {"Liberation Sans", Hinting::light, false, false, 12},
    {"Liberation Sans", Hinting::light, false, false, 13},
    {"Liberation Sans", Hinting::light, false, false, 16},
    {"Liberation Sans", Hinting::light, false, false, 19},
    {"Liberation Sans", Hinting::light, false, false, 21},
    {"Liberation Sans", Hinting::light, false, false, 24},
    {"Liberation Sans", Hinting::light, false, false, 26},
    // Its bold: the properties dialog's labels at 144 (17) and 192 (22), the About box's product
    // name at 96 (26), 144 (37) and 192 (53).
    {"Liberation Sans", Hinting::light, true, false, 17},
    {"Liberation Sans", Hinting::light, true, false, 22},
    {"Liberation Sans", Hinting::light, true, false, 26},
    {"Liberation Sans", Hinting::light, true, false, 37},
    {"Liberation Sans", Hinting::light, true, false, 53},
    // "System", the forms' own fonts and their buttons: 13 to 15 at 96 (15 the About box on the
    // desktop), 16 to 18 at 120, 19, 20 and 22 at 144, 26, 27 and 29 at 192.
    {"Liberation Sans", Hinting::mono, false, false, 13},
    {"Liberation Sans", Hinting::mono, false, false, 14},
    {"Liberation Sans", Hinting::mono, false, false, 15},
    {"Liberation Sans", Hinting::mono, false, false, 16},
    {"Liberation Sans", Hinting::mono, false, false, 17},
    {"Liberation Sans", Hinting::mono, false, false, 18},
    {"Liberation Sans", Hinting::mono, false, false, 19},
    {"Liberation Sans", Hinting::mono, false, false, 20},
    {"Liberation Sans", Hinting::mono, false, false, 22},
    {"Liberation Sans", Hinting::mono, false, false, 26},
    {"Liberation Sans", Hinting::mono, false, false, 27},
    {"Liberation Sans", Hinting::mono, false, false, 29},
};

}  // namespace machine::fonts
