// Drawing shared by the standard controls: three-dimensional edges, captions with mnemonics,
// greyed text, focus rectangles, and the matching of a mnemonic to a caption.
#pragma once

#include "system/classlib/Canvas.h"
#include "system/classlib/Colors.h"
#include "system/classlib/Geometry.h"
#include "system/runtime/ShortString.h"

namespace classlib {

// One ring of width pixels just inside rect: the top row and left column in top, the right column
// and bottom row in bottom (so the top-right and bottom-left corners are bottom's). rect shrinks
// by width on every side.
void frame_3d(TCanvas* canvas, TRect& rect, TColor top, TColor bottom, int width);

// The Windows 95 raised edge of buttons and menus, two rings (white and black outside, light and
// grey inside); rect shrinks by 2.
void raised_edge(TCanvas* canvas, TRect& rect);
// The sunken edge of edit fields, two rings (grey and white outside, black and light inside).
void sunken_edge(TCanvas* canvas, TRect& rect);

// DrawText with the canvas's font in colour, no background. format holds DT_ flags; without
// DT_NOPREFIX '&' marks the mnemonic, which is underlined. Returns the height of the text.
int draw_text(TCanvas* canvas, const ShortString& text, TRect rect, unsigned format, TColor color);
// The rectangle the text takes with format and font (DT_CALCRECT) on a DC that draws nowhere, so
// a control can measure before it has a surface; rect's width bounds wrapped text.
TRect measure_text(TFont* font, const ShortString& text, TRect rect, unsigned format);
// The advance of a run of text in font, without any mnemonic handling.
int text_width(TFont* font, std::string_view text);
// The look of text on a disabled control: white one pixel down and right, grey on top.
void draw_disabled_text(TCanvas* canvas, const ShortString& text, TRect rect, unsigned format);

// The dotted ring of a control with the keyboard focus, every other pixel of rect's border.
void draw_focus_rect(TCanvas* canvas, const TRect& rect, TColor color);

// Whether key is the mnemonic of caption: the letter after a single '&', case-blind.
bool is_accel(char key, const ShortString& caption);

}  // namespace classlib
