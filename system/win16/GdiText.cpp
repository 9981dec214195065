// Text: TextOut, extents and metrics of the selected font, and DrawText with alignment and '&' mnemonics.
#include "system/win16/GdiState.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace win16::gdi;
using machine::fonts::Font;
using machine::fonts::Metrics;

// Measures and draws text with the font selected in a DC. The font comes from the object table and
// is opened on first use; its metrics and widths place each run. TextOut and DrawText work out the
// top-left corner of a run and leave the pixels to draw_run, which writes through a Target.
// DrawText first turns its input into Line records, with '&' markers removed and, on request,
// words wrapped, so that measuring and drawing see the same text. The extent and metrics functions
// only measure.
Font* selected_font(Dc& d) {
    Object* f = object(d.state.font, Kind::font);
    return f ? &font_of(*f) : nullptr;
}

// The requested description, not the opened font: underline, strike-out and face name are read
// from here. The pointer goes into the object itself and ends with it.
const LOGFONT* selected_logfont(Dc& d) {
    Object* f = object(d.state.font, Kind::font);
    return f ? &f->font.logfont : nullptr;
}

// A negative count means zero-terminated text. A count of 0 or more is taken as given, so the text
// must have that many characters; null text has length 0 whatever the count.
std::size_t length_of(LPCSTR text, int count) {
    if (!text) return 0;
    if (count < 0) return std::strlen(text);
    return std::size_t(count);
}

// One run of text with its cell's top-left corner at (x, y), logical coordinates. underline_at is
// the index of the character that carries a mnemonic underline, or -1.
void draw_run(Dc& d, Target& t, Font& font, int x, int y, std::string_view text, int underline_at) {
    const Metrics& m = font.metrics();
    int width = font.text_width(text);
    // The background goes down before the glyphs, which it would otherwise cover. It fills the
    // full cell height, even where the ink is smaller.
    if (d.state.bk_mode == OPAQUE)
        t.fill_rop2({x, y, x + width, y + m.height}, device_color(d, d.state.bk_color), R2_COPYPEN);
    Pixel ink = device_color(d, d.state.text_color);
    int baseline = y + m.ascent;
    int pen = x;
    const LOGFONT* lf = selected_logfont(d);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast keeps characters above 0x7F from becoming negative glyph codes where char is
        // signed.
        const machine::fonts::Glyph& g = font.glyph(static_cast<unsigned char>(text[i]));
        // Glyph rows count down from g.top above the baseline: with the baseline at 20 and a top
        // of 9, the first row lands on 11. plot clips each point.
        for (int gy = 0; gy < g.rows; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                if (g.ink(gx, gy)) t.plot(pen + g.left + gx, baseline - g.top + gy, ink);
        if (int(i) == underline_at) {
            int row = baseline + m.underline_offset - 1;
            t.fill_rop2({pen, row, pen + g.advance, row + m.underline_thickness}, ink, R2_COPYPEN);
        }
        // Moves on only after the mnemonic underline, which starts at this character's own pen
        // position.
        pen += g.advance;
    }
    if (lf && lf->lfUnderline) {
        int row = baseline + m.underline_offset - 1;
        t.fill_rop2({x, row, x + width, row + m.underline_thickness}, ink, R2_COPYPEN);
    }
    if (lf && lf->lfStrikeOut) {
        // The strike-out sits a third of the way up the ascent without its internal leading: an
        // ascent of 15 and a leading of 3 put it 4 rows above the baseline.
        int row = baseline - (m.ascent - m.internal_leading) / 3;
        t.fill_rop2({x, row, x + width, row + m.underline_thickness}, ink, R2_COPYPEN);
    }
}

// A line of DrawText after the '&' markers are taken out.
struct Line {
    std::string text;
    // An index into the stripped text, not into the caller's string; -1 when no character is
    // marked.
    int underline_at = -1;
};

// A marker underlines the character after it, and a doubled one stands for a literal '&'. "&File
// && &Exit" becomes "File & Exit": underline_at is first 0, then 7, so the last marker wins.
// Without prefix the text is copied as it is.
Line strip_prefix(std::string_view raw, bool prefix) {
    Line line;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (prefix && raw[i] == '&') {
            if (i + 1 >= raw.size()) break;  // a lone trailing marker shows nothing
            ++i;
            if (raw[i] != '&') line.underline_at = int(line.text.size());
        }
        line.text += raw[i];
    }
    return line;
}

// Breaks a line between words so that each piece fits width; a word wider than the line keeps a line
// of its own.
void wrap(const Line& line, Font& font, int width, std::vector<Line>& out) {
    // Tries each space and the end of the text as a break and keeps the last that fits. If "one
    // two" fits but "one two three" does not, the pieces are "one two" and "three".
    const std::string& s = line.text;
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t end = start, last_fit = std::string::npos;
        while (end <= s.size()) {
            if (end == s.size() || s[end] == ' ') {
                // The first candidate is accepted even when too wide, so last_fit is set before
                // any break and the outer loop moves on.
                if (font.text_width(std::string_view(s).substr(start, end - start)) <= width || last_fit == std::string::npos)
                    last_fit = end;
                else
                    break;
                if (end == s.size()) break;
            }
            ++end;
        }
        Line piece;
        piece.text = s.substr(start, last_fit - start);
        // Shifts the mark to count from the start of the piece. A mark on a space dropped at a
        // break is lost.
        if (line.underline_at >= int(start) && line.underline_at < int(last_fit))
            piece.underline_at = line.underline_at - int(start);
        out.push_back(std::move(piece));
        start = last_fit;
        while (start < s.size() && s[start] == ' ') ++start;
    }
    // An empty line still yields one entry, so blank lines keep their height in DrawText.
    if (s.empty()) out.push_back({});
}

}  // namespace

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    Dc* d = dc(hdc);
    if (!d || count < 0 || (count > 0 && !text)) return FALSE;
    Font* font = selected_font(*d);
    if (!font) return FALSE;
    std::string_view s(text ? text : "", std::size_t(count));
    const Metrics& m = font->metrics();
    int width = font->text_width(s);
    UINT align = d->state.text_align;
    bool update_cp = align & TA_UPDATECP;
    // With TA_UPDATECP the DC's current position replaces the x and y passed in.
    if (update_cp) x = d->state.position.x, y = d->state.position.y;
    int left = x;
    // TA_CENTER contains the TA_RIGHT bit, so the full value is tested first; otherwise centred
    // text would be taken for right-aligned.
    if ((align & TA_CENTER) == TA_CENTER) left = x - width / 2;
    else if (align & TA_RIGHT) left = x - width;
    int top = y;
    // TA_BASELINE likewise contains the TA_BOTTOM bit and has to be tested before it.
    if ((align & TA_BASELINE) == TA_BASELINE) top = y - m.ascent;
    else if (align & TA_BOTTOM) top = y - m.height;
    {
        // The block ends the Target's life here, which is when it reports the touched pixels.
        // Without a valid target nothing is drawn, but the call still succeeds and the position
        // still moves.
        Target t(*d);
        if (t.valid()) draw_run(*d, t, *font, left, top, s, -1);
    }
    // The position moves past the text in the direction it was laid out: from x = 100 with a width
    // of 40, to 60 for right-aligned and 140 for left-aligned text. Centred text leaves it alone.
    if (update_cp) {
        if ((align & TA_CENTER) == TA_CENTER) {
        } else if (align & TA_RIGHT) {
            d->state.position.x = Integer(x - width);
        } else {
            d->state.position.x = Integer(x + width);
        }
    }
    return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size) {
    Dc* d = dc(hdc);
    if (!d || !size || count < 0 || (count > 0 && !text)) return FALSE;
    Font* font = selected_font(*d);
    if (!font) return FALSE;
    // '&' is measured like other characters here; only DrawText treats it as a marker.
    size->cx = Integer(font->text_width(std::string_view(text ? text : "", std::size_t(count))));
    size->cy = Integer(font->metrics().height);
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
    SIZE s;
    if (!GetTextExtentPoint(hdc, text, count, &s)) return 0;
    // Width in the low word, height in the high word: 50 by 16 gives 0x00100032. A failure gives
    // 0.
    return DWORD(MAKELONG(Word(s.cx), Word(s.cy)));
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
    Dc* d = dc(hdc);
    if (!d || !tm) return FALSE;
    Font* font = selected_font(*d);
    const LOGFONT* lf = selected_logfont(*d);
    if (!font || !lf) return FALSE;
    const Metrics& m = font->metrics();
    *tm = TEXTMETRIC{};
    tm->tmHeight = Integer(m.height);
    tm->tmAscent = Integer(m.ascent);
    tm->tmDescent = Integer(m.descent);
    tm->tmInternalLeading = Integer(m.internal_leading);
    tm->tmExternalLeading = Integer(m.external_leading);
    tm->tmAveCharWidth = Integer(m.ave_char_width);
    tm->tmMaxCharWidth = Integer(m.max_char_width);
    tm->tmWeight = Integer(m.weight);
    tm->tmItalic = m.italic ? 1 : 0;
    // Underline and strike-out come from the LOGFONT because draw_run adds them itself, while
    // weight and slant come from the opened font.
    tm->tmUnderlined = lf->lfUnderline ? 1 : 0;
    tm->tmStruckOut = lf->lfStrikeOut ? 1 : 0;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x80;
    tm->tmBreakChar = 0x20;
    tm->tmPitchAndFamily = 0x07 | FF_SWISS;  // variable pitch, vector, TrueType
    tm->tmCharSet = ANSI_CHARSET;
    int ppi = GetDeviceCaps(hdc, LOGPIXELSX);
    tm->tmDigitizedAspectX = Integer(ppi);
    tm->tmDigitizedAspectY = Integer(ppi);
    return TRUE;
}

int GetTextFace(HDC hdc, int size, LPSTR face) {
    Dc* d = dc(hdc);
    const LOGFONT* lf = d ? selected_logfont(*d) : nullptr;
    if (!lf || size <= 0 || !face) return 0;
    // size counts the terminator, the result does not: "System" with a size of 4 stores "Sys" and
    // returns 3.
    std::size_t n = std::min(std::strlen(lf->lfFaceName), std::size_t(size - 1));
    std::memcpy(face, lf->lfFaceName, n);
    face[n] = '\0';
    return int(n);
}

int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
    Dc* d = dc(hdc);
    if (!d || !rect) return 0;
    Font* font = selected_font(*d);
    if (!font) return 0;
    std::string_view raw(text ? text : "", length_of(text, count));
    bool prefix = !(format & DT_NOPREFIX);
    const Metrics& m = font->metrics();
    int line_height = m.height + ((format & DT_EXTERNALLEADING) ? m.external_leading : 0);
    int avail = rect->right - rect->left;

    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        // In single-line mode line breaks are not split on and stay in the text.
        lines.push_back(strip_prefix(raw, prefix));
    } else {
        std::size_t start = 0;
        for (;;) {
            std::size_t nl = raw.find('\n', start);
            std::string_view piece = raw.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
            // Drops the '\r' of a "\r\n" pair, so "a\r\nb\n" gives "a", "b" and an empty last
            // line.
            if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
            // Markers go before wrapping, so that they take up no width.
            Line line = strip_prefix(piece, prefix);
            if (format & DT_WORDBREAK) wrap(line, *font, avail, lines);
            else lines.push_back(std::move(line));
            if (nl == std::string_view::npos) break;
            start = nl + 1;
        }
    }

    int total = line_height * int(lines.size());
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, font->text_width(l.text));
    // Only measures: right and bottom are moved to fit the text, left and top stay, and it returns
    // before a Target exists.
    if (format & DT_CALCRECT) {
        rect->right = Integer(rect->left + widest);
        rect->bottom = Integer(rect->top + total);
        return total;
    }

    int y = rect->top;
    bool single = format & DT_SINGLELINE;
    // Vertical alignment applies to single lines only. With top 10, bottom 50 and a height of 16,
    // centring starts at 10 + (40 - 16) / 2 = 22.
    if (single && (format & DT_VCENTER)) y = rect->top + (rect->bottom - rect->top - total) / 2;
    else if (single && (format & DT_BOTTOM)) y = rect->bottom - total;
    Target t(*d);
    if (!t.valid()) return total;
    // The rectangle is in logical coordinates while the clip is kept in device coordinates, hence
    // the conversion.
    if (!(format & DT_NOCLIP)) t.restrict_clip(t.to_device({rect->left, rect->top, rect->right, rect->bottom}));
    for (const Line& l : lines) {
        int w = font->text_width(l.text);
        int x = rect->left;
        // A line wider than the rectangle gets a negative offset: 60 in a width of 50 starts 5 to
        // the left, where the clip cuts it unless DT_NOCLIP is set.
        if (format & DT_CENTER) x = rect->left + (avail - w) / 2;
        else if (format & DT_RIGHT) x = rect->right - w;
        draw_run(*d, t, *font, x, y, l.text, l.underline_at);
        y += line_height;
    }
    // y has already moved past the line, so this is the distance from the rectangle's top to the
    // text's bottom: 22 + 16 - 10 = 28 in the centred case above.
    if (single && (format & (DT_VCENTER | DT_BOTTOM))) return y - rect->top;
    return total;
}
