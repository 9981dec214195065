// Loading and unloading FreeType and fontconfig by their sonames.
#include "system/machine/fonts/FontLibraries.h"

#include "system/machine/SharedLibrary.h"

namespace machine::fonts {
namespace {

// The sonames are the libraries' ABI versions, the same since FreeType 2.0 and fontconfig 2.0. Made
// before main, so that they outlive the fonts, whose faces are handed back through them at exit.
SharedLibrary freetype_library(
    {"libfreetype.so.6", "libfreetype6", "text without glyphs made beforehand is not drawn"});
SharedLibrary fontconfig_library(
    {"libfontconfig.so.1", "libfontconfig1", "fonts are taken only from fonts-liberation2 and fonts-dejavu-core"});

FreeTypeCalls freetype_calls;
FontconfigCalls fontconfig_calls;

}  // namespace

#define BRINDLOW_BIND(name) library.bind(#name, calls.name);

bool load_freetype() {
    return freetype_library.open([](SharedLibrary& library) {
        FreeTypeCalls& calls = freetype_calls;
        BRINDLOW_FREETYPE_CALLS(BRINDLOW_BIND)
    });
}

bool load_fontconfig() {
    return fontconfig_library.open([](SharedLibrary& library) {
        FontconfigCalls& calls = fontconfig_calls;
        BRINDLOW_FONTCONFIG_CALLS(BRINDLOW_BIND)
    });
}

#undef BRINDLOW_BIND

const FreeTypeCalls& freetype() {
    load_freetype();
    return freetype_calls;
}

const FontconfigCalls& fontconfig() {
    load_fontconfig();
    return fontconfig_calls;
}

std::string freetype_file() {
    load_freetype();
    return freetype_library.file();
}

void unload_freetype() { freetype_library.close(); }
void unload_fontconfig() { fontconfig_library.close(); }

}  // namespace machine::fonts
