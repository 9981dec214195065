// Edges, captions, greyed text and focus rings of the standard controls, drawn through GDI.
#include "system/classlib/StdCtrlsDraw.h"

#include <cctype>
#include <string>

#include "system/win16/Gdi.h"
#include "system/win16/User.h"

namespace classlib {
namespace {

// Paints edges, text and focus rings straight onto a canvas's DC, and measures text on a borrowed
// screen DC so that no canvas is needed. An edge is built from one-pixel rings, each shrinking the
// caller's rectangle so that the next ring lands inside it. Text is drawn within a scope that
// saves and restores the DC, and the greyed look is two such draws. Nothing is kept between calls.
void fill(HDC dc, int l, int t, int r, int b, TColor color) {
    if (r <= l || b <= t) return;
    RECT rc{Integer(l), Integer(t), Integer(r), Integer(b)};
    HBRUSH brush = CreateSolidBrush(COLORREF(ColorToRGB(color)));
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

// The canvas's DC with its font selected; the DC's own state comes back when the scope ends, so
// whatever the canvas had selected stays as it believes.
class TextScope {
public:
    explicit TextScope(TCanvas* canvas) : dc(canvas->Handle()) {
        // Saved before anything is selected, so RestoreDC also undoes the background mode and the
        // text colour that draw_text sets later.
        saved_ = SaveDC(dc);
        SelectObject(dc, canvas->Font()->Handle());
        SetBkMode(dc, TRANSPARENT);
    }
    ~TextScope() { RestoreDC(dc, saved_); }
    TextScope(const TextScope&) = delete;
    TextScope& operator=(const TextScope&) = delete;
    HDC dc;

private:
    int saved_ = 0;
};

}  // namespace

void frame_3d(TCanvas* canvas, TRect& rect, TColor top, TColor bottom, int width) {
    HDC dc = canvas->Handle();
    // The strips never overlap: for (0,0,10,8) the top row takes x 0 to 8, the left column y 1 to
    // 6, the right column all of x 9 and the bottom row x 0 to 8, leaving (1,1,9,7).
    for (int i = 0; i < width && !rect_empty(rect); ++i) {
        int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
        fill(dc, l, t, r - 1, t + 1, top);
        fill(dc, l, t + 1, l + 1, b - 1, top);
        fill(dc, r - 1, t, r, b, bottom);
        fill(dc, l, b - 1, r - 1, b, bottom);
        rect = Rect(l + 1, t + 1, r - 1, b - 1);
    }
}

void raised_edge(TCanvas* canvas, TRect& rect) {
    frame_3d(canvas, rect, clBtnHighlight, cl3DDkShadow, 1);
    frame_3d(canvas, rect, cl3DLight, clBtnShadow, 1);
}

void sunken_edge(TCanvas* canvas, TRect& rect) {
    frame_3d(canvas, rect, clBtnShadow, clBtnHighlight, 1);
    frame_3d(canvas, rect, cl3DDkShadow, cl3DLight, 1);
}

int draw_text(TCanvas* canvas, const ShortString& text, TRect rect, unsigned format, TColor color) {
    TextScope scope(canvas);
    SetTextColor(scope.dc, COLORREF(ColorToRGB(color)));
    std::string s = text.str();
    return DrawText(scope.dc, s.c_str(), int(s.size()), &rect, format);
}

TRect measure_text(TFont* font, const ShortString& text, TRect rect, unsigned format) {
    HDC dc = GetDC(HWND{});
    HFONT old = SelectObject(dc, font->Handle());
    std::string s = text.str();
    // DT_CALCRECT makes DrawText resize the local rect instead of drawing.
    DrawText(dc, s.c_str(), int(s.size()), &rect, format | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(HWND{}, dc);
    return rect;
}

int text_width(TFont* font, std::string_view text) {
    HDC dc = GetDC(HWND{});
    HFONT old = SelectObject(dc, font->Handle());
    SIZE size{};
    // The length is passed explicitly, so the view needs no terminating null.
    GetTextExtentPoint(dc, text.data(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(HWND{}, dc);
    return size.cx;
}

void draw_disabled_text(TCanvas* canvas, const ShortString& text, TRect rect, unsigned format) {
    TRect shadow = rect;
    OffsetRect(&shadow, 1, 1);
    // The highlight goes first so that the grey text covers it where they overlap.
    draw_text(canvas, text, shadow, format, clBtnHighlight);
    draw_text(canvas, text, rect, format, clBtnShadow);
}

void draw_focus_rect(TCanvas* canvas, const TRect& rect, TColor color) {
    if (rect_empty(rect)) return;
    HDC dc = canvas->Handle();
    COLORREF c = COLORREF(ColorToRGB(color));
    // Walking round the ring keeps the dots in step at the corners.
    int x = rect.left, y = rect.top, n = 0;
    // n runs on through all four sides, and each side stops one pixel short of the corner where
    // the next begins. A 4 by 3 ring visits 10 pixels and paints the 5 even-numbered ones.
    auto dot = [&](int px, int py) {
        if ((n++ & 1) == 0) SetPixel(dc, px, py, c);
    };
    for (; x < rect.right - 1; ++x) dot(x, y);
    for (; y < rect.bottom - 1; ++y) dot(x, y);
    for (; x > rect.left; --x) dot(x, y);
    for (; y > rect.top; --y) dot(x, y);
}

bool is_accel(char key, const ShortString& caption) {
    std::string_view s = caption.view();
    // Stopping one short keeps s[i + 1] in range, so a trailing '&' marks nothing.
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != '&') continue;
        // Both characters of "&&" are skipped: in "A&&B&C" the search goes on to C.
        if (s[i + 1] == '&') {
            ++i;
            continue;
        }
        // The first single '&' decides. The casts keep characters above 127 from reaching toupper
        // as negative values.
        return std::toupper(static_cast<unsigned char>(s[i + 1])) == std::toupper(static_cast<unsigned char>(key));
    }
    return false;
}

}  // namespace classlib
