// No made glyphs: what tools/make_glyphs links, so that every glyph it writes is the engine's.
#include "system/machine/fonts/MadeGlyphs.h"

namespace machine::fonts {

const MadeGlyphs made_glyphs{"", 0, 0, nullptr, 0, nullptr, 0};

}  // namespace machine::fonts
