// FreeType and fontconfig, loaded while text is being rendered and unloaded when the program goes idle.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <fontconfig/fontconfig.h>

#include <string>

// The program sits in the tray for hours without drawing a letter; linked in, the two libraries and
// theirs (expat, libpng, zlib, brotli) would keep well over a megabyte of their pages resident for
// all that time. Their calls go through these tables instead.
namespace machine::fonts {

#define BRINDLOW_FREETYPE_CALLS(X) \
    X(FT_Init_FreeType)            \
    X(FT_Done_FreeType)            \
    X(FT_New_Face)                 \
    X(FT_Done_Face)                \
    X(FT_Set_Pixel_Sizes)          \
    X(FT_Load_Char)                \
    X(FT_Render_Glyph)             \
    X(FT_Get_Sfnt_Table)

#define BRINDLOW_FONTCONFIG_CALLS(X) \
    X(FcConfigCreate)                \
    X(FcConfigDestroy)               \
    X(FcConfigParseAndLoad)          \
    X(FcConfigGetFontDirs)           \
    X(FcStrListNext)                 \
    X(FcStrListDone)                 \
    X(FcDirCacheLoad)                \
    X(FcDirCacheUnload)              \
    X(FcCacheCopySet)                \
    X(FcCacheNumSubdir)              \
    X(FcCacheSubdir)                 \
    X(FcFreeTypeQueryAll)            \
    X(FcFontSetCreate)               \
    X(FcFontSetAdd)                  \
    X(FcFontSetDestroy)              \
    X(FcFontSetMatch)                \
    X(FcPatternCreate)               \
    X(FcPatternReference)            \
    X(FcPatternDestroy)              \
    X(FcPatternAddString)            \
    X(FcPatternAddInteger)           \
    X(FcPatternAddBool)              \
    X(FcPatternGetString)            \
    X(FcPatternGetInteger)           \
    X(FcConfigSubstitute)            \
    X(FcDefaultSubstitute)           \
    X(FcStrCmpIgnoreCase)            \
    X(FcFini)

#define BRINDLOW_FONT_CALL_MEMBER(name) decltype(&::name) name = nullptr;

struct FreeTypeCalls {
    BRINDLOW_FREETYPE_CALLS(BRINDLOW_FONT_CALL_MEMBER)
};

struct FontconfigCalls {
    BRINDLOW_FONTCONFIG_CALLS(BRINDLOW_FONT_CALL_MEMBER)
};

#undef BRINDLOW_FONT_CALL_MEMBER

// Load the library at the first call after an unload. False when it cannot be had: that is said
// once on standard error, with the package to install and what goes without it, and not tried
// again. Without FreeType the text that has no glyphs made beforehand is not drawn (its metrics
// still come from the face files); without fontconfig the faces are taken from where Debian's
// font packages put them.
bool load_freetype();
bool load_fontconfig();

// The calls, for code that has loaded the library.
const FreeTypeCalls& freetype();
const FontconfigCalls& fontconfig();

// The file the loader found for FreeType's soname, loading it if it is not loaded ("" when it
// cannot be).
std::string freetype_file();

// Only once every object made through the library has been handed back to it.
void unload_freetype();
void unload_fontconfig();

}  // namespace machine::fonts
