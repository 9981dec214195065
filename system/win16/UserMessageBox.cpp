// MessageBox: a window of its own with the text, an icon and push buttons, run in a modal loop.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "system/machine/Machine.h"
#include "system/win16/Gdi.h"
#include "system/win16/UserState.h"

namespace win16 {
namespace {

// Shows a message box made of one window and a child window for each button, and returns the id of
// the button chosen. MessageBox measures the text, lays out and creates the windows, then either
// takes an answer from the display or runs a modal loop with box_keys as its filter. A click
// travels from button_proc as WM_COMMAND to box_proc, while keys are handled in box_keys before
// they are dispatched. Both routes store an id in Box::result, and the loop ends once that is not
// 0. The Box lives on MessageBox's stack and the windows reach it through box_of, so they must be
// destroyed before it goes.
constexpr LPCSTR box_class = "#MessageBox";
constexpr LPCSTR button_class = "#MessageBoxButton";
// Separate bits, since a button can be the default and pressed at once.
constexpr int button_pressed = 1, button_default = 2;  // flags in the button's window word

struct Box {
    UINT style = 0;
    std::string text;
    std::vector<int> ids;
    // 0 means not answered yet, and is what the modal loop tests.
    int result = 0;
    HFONT font{};
    RECT text_rect;
    POINT icon_at;
    bool has_cancel = false;
};

struct Button {
    int id;
    LPCSTR label;
};

// The order is the order from left to right, and the one the MB_DEFBUTTON styles count by. An &
// marks the mnemonic that mnemonic_of looks for.
std::vector<Button> buttons_for(UINT type) {
    switch (type) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

Box* box_of(HWND h) { return static_cast<Box*>(GetWindowObject(h)); }

// Turns a length meant for 96 pixels per inch into device pixels, rounding down: at 120 ppi, 75
// becomes 93. Without a display lengths stay as they are.
int scaled(int px) {
    int ppi = machine::installed() && machine::current().display ? machine::current().display->pixels_per_inch() : 96;
    return px * ppi / 96;
}

// The caller owns the brush and must delete it.
HBRUSH sys_brush(int color) { return CreateSolidBrush(GetSysColor(color)); }

void fill(HDC dc, RECT r, int color) {
    HBRUSH b = sys_brush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void fill_rgb(HDC dc, int l, int t, int r, int b, COLORREF c) {
    RECT rc{Integer(l), Integer(t), Integer(r), Integer(b)};
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

// Two-colour edge: light on top and left, dark on bottom and right, one pixel wide.
void edge(HDC dc, RECT r, int light, int dark) {
    // The light lines stop one pixel short, which leaves the top right and bottom left corners to
    // the dark ones.
    fill(dc, {r.left, r.top, Integer(r.right - 1), Integer(r.top + 1)}, light);
    fill(dc, {r.left, r.top, Integer(r.left + 1), Integer(r.bottom - 1)}, light);
    fill(dc, {r.left, Integer(r.bottom - 1), r.right, r.bottom}, dark);
    fill(dc, {Integer(r.right - 1), r.top, r.right, r.bottom}, dark);
}

void shrink(RECT& r) { InflateRect(&r, -1, -1); }

// A disc made of spans, since the device has no ellipse.
void disc(HDC dc, int cx, int cy, int radius, COLORREF color) {
    // Each row is tested at its pixel centres, hence the 0.5, and half counts the pixels to one
    // side that lie within the circle. With radius 15 the top row (y = -14.5) gets half = 4, so 8
    // pixels, and the middle rows get 15, so 30.
    for (int dy = -radius; dy < radius; ++dy) {
        double y = dy + 0.5;
        int half = 0;
        while ((half + 0.5) * (half + 0.5) + y * y <= double(radius) * radius) ++half;
        if (half > 0) fill_rgb(dc, cx - half, cy + dy, cx + half, cy + dy + 1, color);
    }
}

void glyph(HDC dc, int cx, int cy, LPCSTR text, COLORREF color) {
    // A negative height asks for the size of the characters themselves, without the internal
    // leading.
    HFONT f = CreateFont(-22, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Times New Roman");
    HFONT old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    RECT r{Integer(cx - 16), Integer(cy - 16), Integer(cx + 16), Integer(cy + 16)};
    DrawText(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The font has to leave the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(f);
}

void draw_icon(HDC dc, POINT at, UINT icon) {
    // Icons are drawn in a 32 by 32 cell with its top left corner at the given point, so the
    // centre is 16 in from each side.
    int cx = at.x + 16, cy = at.y + 16;
    switch (icon) {
    case MB_ICONHAND:
        // The black disc is one pixel larger in radius than the one drawn over it, and what
        // remains visible is the outline.
        disc(dc, cx, cy, 15, RGB(0, 0, 0));
        disc(dc, cx, cy, 14, RGB(255, 0, 0));
        glyph(dc, cx, cy, "X", RGB(255, 255, 255));
        break;
    case MB_ICONQUESTION:
    case MB_ICONASTERISK:
        disc(dc, cx, cy, 15, RGB(0, 0, 0));
        disc(dc, cx, cy, 14, RGB(255, 255, 255));
        glyph(dc, cx, cy, icon == MB_ICONQUESTION ? "?" : "i", RGB(0, 0, 255));
        break;
    case MB_ICONEXCLAMATION:
        // A triangle that widens by a pixel on each side every second row. The black span runs
        // from 4 pixels in row 0 (half = 1) to 32 in row 29 (half = 15).
        for (int row = 0; row < 30; ++row) {
            int half = row / 2 + 1;
            fill_rgb(dc, cx - half - 1, at.y + 1 + row, cx + half + 1, at.y + 2 + row, RGB(0, 0, 0));
            // The yellow is two pixels narrower on each side than the black, and is left out of
            // the first two rows and the last, so a black border shows all round.
            if (row > 1 && row < 29) fill_rgb(dc, cx - half + 1, at.y + 1 + row, cx + half - 1, at.y + 2 + row, RGB(255, 255, 0));
        }
        glyph(dc, cx, cy + 4, "!", RGB(0, 0, 0));
        break;
    default:
        break;
    }
}

void paint_box(HWND h, HDC dc, Box& box) {
    HFONT old = SelectObject(dc, box.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT r = box.text_rect;
    DrawText(dc, box.text.c_str(), -1, &r, DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, old);
    draw_icon(dc, box.icon_at, box.style & MB_ICONMASK);
    (void)h;
}

// The Windows 95 push button: a black ring when it is the default, a raised two-step edge (or a
// sunken one while pressed), the label centred, and a dotted ring while it has the focus.
void paint_button(HWND h, HDC dc) {
    RECT r;
    GetClientRect(h, &r);
    WORD flags = GetWindowWord(h, 0);
    bool pressed = flags & button_pressed;
    bool is_default = flags & button_default;
    fill(dc, r, COLOR_BTNFACE);
    // The ring takes the outermost pixel and r shrinks past it, so the edges, label and focus ring
    // of a default button all sit one pixel further in.
    if (is_default) {
        HBRUSH black = sys_brush(COLOR_WINDOWFRAME);
        FrameRect(dc, &r, black);
        DeleteObject(black);
        shrink(r);
    }
    if (pressed) {
        HBRUSH shadow = sys_brush(COLOR_BTNSHADOW);
        FrameRect(dc, &r, shadow);
        DeleteObject(shadow);
    } else {
        edge(dc, r, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
        RECT inner = r;
        shrink(inner);
        edge(dc, inner, COLOR_3DLIGHT, COLOR_BTNSHADOW);
    }
    char label[32];
    GetWindowText(h, label, sizeof label);
    Box* box = box_of(GetParent(h));
    // The buttons borrow the font of the box that is their parent. Without a Box the context keeps
    // its own font and there is nothing to put back.
    HFONT old = box ? SelectObject(dc, box->font) : HFONT{};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT text = r;
    // The label moves right and down by a pixel with the press.
    if (pressed) OffsetRect(&text, 1, 1);
    DrawText(dc, label, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (box) SelectObject(dc, old);
    if (GetFocus() == h) {
        RECT f = r;
        InflateRect(&f, -3, -3);
        COLORREF c = GetSysColor(COLOR_BTNTEXT);
        // Every second pixel is set, which gives the dotted look. The ring lies 3 pixels inside r.
        for (int x = f.left; x < f.right; x += 2) {
            SetPixel(dc, x, f.top, c);
            SetPixel(dc, x, f.bottom - 1, c);
        }
        for (int y = f.top; y < f.bottom; y += 2) {
            SetPixel(dc, f.left, y, c);
            SetPixel(dc, f.right - 1, y, c);
        }
    }
}

void set_pressed(HWND h, bool pressed) {
    WORD flags = GetWindowWord(h, 0);
    WORD now = pressed ? WORD(flags | button_pressed) : WORD(flags & ~button_pressed);
    // Mouse moves call this again and again during a press; only a real change repaints, so the
    // button does not flicker.
    if (now == flags) return;
    SetWindowWord(h, 0, now);
    // No erase is asked for, because paint_button fills the whole client area itself.
    InvalidateRect(h, nullptr, FALSE);
}

bool inside(HWND h, LPARAM where) {
    RECT r;
    GetClientRect(h, &r);
    // PtInRect leaves out the right and bottom edges: on a button 75 wide, x = 74 is inside and 75
    // is not.
    return PtInRect(&r, POINT{Integer(LOWORD(DWORD(where))), Integer(HIWORD(DWORD(where)))});
}

LRESULT button_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus(h);
        // With the capture, moves and the release come here even when the pointer has left the
        // button. That lets the button rise and sink as the pointer goes out and in.
        SetCapture(h);
        set_pressed(h, true);
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == h) set_pressed(h, inside(h, l));
        return 0;
    case WM_LBUTTONUP:
        // A release without the capture does not end a press that began on this button, so it must
        // not count as a click.
        if (GetCapture() != h) return 0;
        ReleaseCapture();
        set_pressed(h, false);
        // The place of the release decides: letting go outside the button abandons the click. The
        // capture is given up and the button raised before the parent hears of it.
        if (inside(h, l)) SendMessage(GetParent(h), WM_COMMAND, GetWindowWord(h, GWW_ID), 0);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        paint_button(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    // The caller supplies the device context in wParam, so there is no BeginPaint and EndPaint
    // pair here.
    case WM_PRINTCLIENT:
        paint_button(h, HDC{w});
        return 0;
    default:
        return DefWindowProc(h, m, w, l);
    }
}

LRESULT box_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Box* box = box_of(h);
    switch (m) {
    case WM_COMMAND:
        // Only ids of the box's own buttons count: IDCANCEL sent to a Yes/No box changes nothing.
        if (box && std::find(box->ids.begin(), box->ids.end(), int(w)) != box->ids.end()) box->result = int(w);
        return 0;
    case WM_CLOSE:
        // The title bar's close counts as Cancel, or as OK when OK is all there is; other boxes
        // must be answered with a button.
        if (box && (box->has_cancel || (box->style & MB_TYPEMASK) == MB_OK))
            box->result = box->has_cancel ? IDCANCEL : IDOK;
        // The message is not passed to DefWindowProc, which would destroy the window. MessageBox
        // does that itself after the loop.
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (box) paint_box(h, dc, *box);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        if (box) paint_box(h, HDC{w}, *box);
        return 0;
    default:
        return DefWindowProc(h, m, w, l);
    }
}

void register_classes() {
    WNDCLASS wc;
    // Runs for every box, so a class that is already there is left alone.
    if (!GetClassInfo(HINSTANCE{}, box_class, &wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = box_proc;
        // A class background may be a system colour number plus one in place of a brush; the one
        // keeps colour 0 apart from no brush.
        wc.hbrBackground = HBRUSH{COLOR_BTNFACE + 1};
        wc.lpszClassName = box_class;
        RegisterClass(&wc);
    }
    if (!GetClassInfo(HINSTANCE{}, button_class, &wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = button_proc;
        // These two bytes are the window word at offset 0 that holds button_pressed and
        // button_default.
        wc.cbWndExtra = 2;
        wc.lpszClassName = button_class;
        RegisterClass(&wc);
    }
}

// The sibling order found here is the order in which Tab and the arrows move the focus.
std::vector<HWND> buttons_of(HWND box) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(box, GW_CHILD); c != HWND{}; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
}

int mnemonic_of(HWND button) {
    char label[32];
    GetWindowText(button, label, sizeof label);
    // Gives the upper-case letter after the first & that has one, 'R' for "&Retry", or 0 when the
    // label has none. The cast is needed because toupper is undefined for negative char values.
    for (const char* p = label; *p; ++p)
        if (*p == '&' && p[1]) return std::toupper(static_cast<unsigned char>(p[1]));
    return 0;
}

// The keys a dialog gives meaning to: Enter, Escape, Tab and the arrows, Space, the mnemonics.
bool box_keys(HWND h, Box& box, const MSG& msg) {
    // True tells the modal loop that the message is used up. Messages for windows outside the box
    // return false and take their normal way.
    if (msg.hwnd != h && !IsChild(h, msg.hwnd)) return false;
    std::vector<HWND> buttons = buttons_of(h);
    auto focused = std::find(buttons.begin(), buttons.end(), GetFocus());
    if (msg.message == WM_KEYDOWN) {
        switch (msg.wParam) {
        case VK_RETURN:
            // Enter takes the focused button ahead of the default one, which answers only while no
            // button has the focus.
            if (focused != buttons.end()) {
                box.result = GetWindowWord(*focused, GWW_ID);
            } else {
                for (HWND b : buttons)
                    if (GetWindowWord(b, 0) & button_default) box.result = GetWindowWord(b, GWW_ID);
            }
            return true;
        case VK_ESCAPE:
            // Escape goes through WM_CLOSE to share its rule, so a Yes/No box ignores it.
            SendMessage(h, WM_CLOSE, 0, 0);
            return true;
        case VK_SPACE:
            if (focused != buttons.end()) box.result = GetWindowWord(*focused, GWW_ID);
            return true;
        case VK_TAB:
        case VK_RIGHT:
        case VK_LEFT:
        case VK_UP:
        case VK_DOWN: {
            if (buttons.empty()) return true;
            bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP || (msg.wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0);
            std::ptrdiff_t i = focused == buttons.end() ? 0 : focused - buttons.begin();
            std::ptrdiff_t n = std::ptrdiff_t(buttons.size());
            // % keeps the sign of its left side in C++, so n is added before the second %. With 3
            // buttons, going back from 0 gives (-1 + 3) % 3 = 2, and going on from 2 gives 0.
            SetFocus(buttons[std::size_t(((back ? i - 1 : i + 1) % n + n) % n)]);
            return true;
        }
        default:
            break;
        }
        // Other keys have to go on to TranslateMessage, since the mnemonics are matched on the
        // character message it makes.
        return false;
    }
    if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
        // WM_SYSCHAR is taken too, so a mnemonic works with or without Alt. The test for key 0
        // keeps buttons without a mnemonic, whose value is also 0, from matching.
        int key = std::toupper(int(msg.wParam));
        for (HWND b : buttons)
            if (key != 0 && mnemonic_of(b) == key) box.result = GetWindowWord(b, GWW_ID);
        return true;
    }
    return false;
}

}  // namespace
}  // namespace win16

using namespace win16;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    register_classes();
    HWND owner_top{};
    // The owner given may be a child window; the box is owned by, and disables, the top-level
    // window above it.
    if (Window* o = find_window(owner)) owner_top = top_level_of(o)->handle;
    // Read before the box exists, so that the activation can go back there at the end.
    HWND previously_active = GetActiveWindow();

    Box box;
    box.style = style;
    box.text = text ? text : "";
    std::vector<Button> buttons = buttons_for(style & MB_TYPEMASK);
    for (const Button& b : buttons) box.ids.push_back(b.id);
    box.has_cancel = std::find(box.ids.begin(), box.ids.end(), IDCANCEL) != box.ids.end();
    box.font = CreateFont(-scaled(11), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");

    // Layout, as the Windows 95 box does it: icon at the left, the text beside it, a row of
    // equally wide buttons centred below.
    int margin = scaled(11), gap = scaled(12), button_w = scaled(75), button_h = scaled(23), button_gap = scaled(6);
    bool has_icon = (style & MB_ICONMASK) != 0;
    HDC measure = GetDC(HWND{});
    HFONT old = SelectObject(measure, box.font);
    // Text wraps at five eighths of the screen, 400 pixels on one 640 wide. DT_CALCRECT draws
    // nothing and sets the rectangle to the size needed.
    RECT text_size{0, 0, Integer(GetSystemMetrics(SM_CXSCREEN) * 5 / 8), 0};
    DrawText(measure, box.text.c_str(), -1, &text_size, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    for (const Button& b : buttons) {
        SIZE s{};
        GetTextExtentPoint(measure, b.label, int(std::char_traits<char>::length(b.label)), &s);
        // The widest label sets the width for all buttons, with 75 scaled pixels as the least.
        button_w = std::max(button_w, s.cx + scaled(16));
    }
    SelectObject(measure, old);
    ReleaseDC(HWND{}, measure);

    int n = int(buttons.size());
    int row_w = n * button_w + (n - 1) * button_gap;
    int icon_w = has_icon ? 32 + gap : 0;
    // The row is as high as the taller of icon and text, and the shorter is centred in it. At 96
    // ppi an icon beside text 13 high gives content_h = 32, text_top = 11 + 9 = 20 and client_h =
    // 11 + 32 + 11 + 23 + 11 = 88.
    int content_h = std::max<int>(has_icon ? 32 : 0, text_size.bottom);
    int client_w = std::max(2 * margin + icon_w + text_size.right, 2 * margin + row_w);
    int client_h = margin + content_h + margin + button_h + margin;
    int text_top = margin + (content_h - text_size.bottom) / 2;
    box.text_rect = {Integer(margin + icon_w), Integer(text_top), Integer(margin + icon_w + text_size.right),
                     Integer(text_top + text_size.bottom)};
    box.icon_at = {Integer(margin), Integer(margin + (content_h - 32) / 2)};
    int x = (GetSystemMetrics(SM_CXSCREEN) - client_w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - client_h) / 2;

    DWORD ex = WS_EX_DLGMODALFRAME | ((style & MB_MODEMASK) == MB_SYSTEMMODAL ? WS_EX_TOPMOST : 0);
    HWND h = CreateWindowEx(ex, box_class, caption ? caption : "Error", WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y,
                            client_w, client_h, owner_top, HMENU{}, HINSTANCE{}, &box);
    if (h == HWND{}) {
        DeleteObject(box.font);
        return 0;
    }
    // MB_DEFBUTTON2 is 0x100, which gives index 1. A number beyond the last button is held to the
    // last: MB_DEFBUTTON3 with two buttons gives 1.
    int default_index = std::min(int((style & MB_DEFMASK) >> 8), n - 1);
    HWND default_button{};
    int bx = (client_w - row_w) / 2, by = client_h - margin - button_h;
    for (int i = 0; i < n; ++i) {
        // For a child window the menu parameter carries its id, read back later through GWW_ID.
        HWND b = CreateWindow(button_class, buttons[std::size_t(i)].label, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                              bx + i * (button_w + button_gap), by, button_w, button_h, h,
                              HMENU{Word(buttons[std::size_t(i)].id)}, HINSTANCE{}, nullptr);
        if (i == default_index) {
            SetWindowWord(b, 0, button_default);
            default_button = b;
        }
    }

    MessageBeep(style & MB_ICONMASK);
    machine::MessageBoxInfo info;
    info.box = Word(h);
    info.owner = Word(owner_top);
    info.text = box.text;
    info.caption = caption ? caption : "Error";
    info.style = style;
    machine::Display* display = machine::installed() ? machine::current().display : nullptr;
    // The display may answer in place of the user. The box is then neither shown here nor run in a
    // loop.
    std::optional<int> answer = display ? display->message_box_opened(info) : std::nullopt;
    int result = 0;
    if (answer) {
        result = *answer;
    } else {
        set_modal(h, true);
        ShowWindow(h, SW_SHOWNORMAL);
        SetFocus(default_button);
        ModalOptions options;
        options.window = h;
        options.owner = owner_top;
        UINT mode = style & MB_MODEMASK;
        // Task-modal and system-modal boxes disable all visible top-level windows, an
        // application-modal one just its owner, if it has one.
        options.disable = mode != MB_APPLMODAL ? ModalOptions::Disable::all_visible
                          : owner_top != HWND{} ? ModalOptions::Disable::owner
                                                : ModalOptions::Disable::none;
        options.filter = [h, &box](MSG& msg) { return box_keys(h, box, msg); };
        // Also ends when the window was destroyed from elsewhere; result is then still 0 unless a
        // button had been chosen. A false return means WM_QUIT came, and gives 0 as well.
        bool ended = run_modal_loop([&] { return box.result != 0 || !IsWindow(h); }, options);
        result = ended ? box.result : 0;
    }
    // The window goes before its font and the Box, since painting uses both.
    if (IsWindow(h)) DestroyWindow(h);
    DeleteObject(box.font);
    if (IsWindow(previously_active) && IsWindowVisible(previously_active)) SetActiveWindow(previously_active);
    // Told for every box that message_box_opened was told of, including those the display answered
    // itself. The handle serves as a name only, as the window is gone.
    if (display) display->message_box_closed(Word(h), result);
    return result;
}
