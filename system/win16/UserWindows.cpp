// USER's window table: classes, creating and destroying windows, handles, relations and window words.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "system/machine/Clock.h"
#include "system/machine/Machine.h"
#include "system/win16/GdiDcFactory.h"
#include "system/win16/Reset.h"
#include "system/win16/UserState.h"

namespace win16 {
namespace {

// Keeps the tables of window classes and windows in one UserState and takes each window through
// creation, ordering, messages and destruction. A handle is the key into user().windows, and its
// place in the order is kept in user().top_levels or in its parent's children, with the front of
// the list on top. CreateWindowEx enters a window in these tables before sending it any message;
// DestroyWindow settles owned windows, focus, capture and activation before destroy_tree removes
// the record. Window procedures run inside these calls and may destroy windows, so a Window
// pointer must be looked up again after a send.
void reset_user();
ResetHook hook(reset_user);

// Classes are stored under this key, so "Button" and "BUTTON" name the same class. A null name
// gives the empty key, which RegisterClass never stores, so lookups with it fail.
std::string upper(LPCSTR name) {
    std::string s = name ? name : "";
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The cursor goes from 0xFFF0 back to 0x0020, so wrapping does not produce zero, the null handle.
// When every try hits a handle in use, the null handle is returned and creation fails.
HWND allocate_handle() {
    auto& s = user();
    // The cursor walks the whole space before it comes back, so a handle that just died is
    // not handed out again for a long while.
    for (int tries = 0; tries < 0x10000; ++tries) {
        Word h = s.next_handle;
        s.next_handle = h >= 0xFFF0 ? Word(0x0020) : Word(h + 1);
        if (!s.windows.contains(h)) return HWND{h};
    }
    return HWND{};
}

// A child's parent must still be in the table, because window_of does not check. destroy_tree
// keeps to this by removing children before their parent.
std::vector<HWND>& siblings_of(Window* w) {
    if (w->is_child()) return window_of(w->parent).children;
    return user().top_levels;
}

void unlink(Window* w) {
    auto& list = siblings_of(w);
    list.erase(std::remove(list.begin(), list.end(), w->handle), list.end());
}

// Counts the leading windows of the top band, which is the index where an ordinary window belongs.
// It relies on the list keeping that band in front of all other windows.
std::size_t band_end() {
    auto& s = user();
    std::size_t i = 0;
    while (i < s.top_levels.size() && in_top_band(&window_of(s.top_levels[i]))) ++i;
    return i;
}

// The window must not be in the list yet. With two top-band windows listed, an ordinary window
// goes in at index 2 and a top-band one at index 0.
void link_top_level(Window* w) {
    auto& list = user().top_levels;
    std::size_t at = in_top_band(w) ? 0 : band_end();
    list.insert(list.begin() + std::ptrdiff_t(at), w->handle);
}

// Whether w is kept, directly or through others, with the window `keeper`.
bool kept_under(const Window* w, HWND keeper) {
    for (int depth = 0; w && depth < 64; ++depth) {
        HWND k = kept_with(w);
        if (k == HWND{}) return false;
        if (k == keeper) return true;
        w = find_window(k);
    }
    return false;
}

// The window hears WM_DESTROY while its children still exist, and WM_NCDESTROY after they are
// gone. It is looked up again after each send, since a handler may already have removed it.
void destroy_tree(HWND h) {
    Window* w = find_window(h);
    if (!w) return;
    w->destroying = true;
    send(h, WM_DESTROY);
    if ((w = find_window(h)) == nullptr) return;
    // Each child unlinks itself from w->children as it goes, so the loop needs a copy. A child
    // already marked is being destroyed by a call further out and is left to that call.
    std::vector<HWND> children = w->children;
    for (HWND c : children) {
        Window* cw = find_window(c);
        if (cw && !cw->destroying) destroy_tree(c);
    }
    send(h, WM_NCDESTROY);
    if ((w = find_window(h)) == nullptr) return;

    auto& s = user();
    // Whatever still names the handle is cleared before the record goes. Otherwise a timer or
    // posted message could reach a later window that was given the same handle.
    kill_window_timers(h);
    forget_window_input(h);
    release_window_dcs(h);
    s.posted.erase(std::remove_if(s.posted.begin(), s.posted.end(),
                                  [h](const MSG& m) { return m.hwnd == h; }),
                   s.posted.end());
    if (s.focus == h) s.focus = HWND{};
    if (s.capture == h) s.capture = HWND{};
    if (s.active == h) s.active = HWND{};
    if (s.application == h) s.application = HWND{};
    if (s.main == h) s.main = HWND{};
    for (auto& [k, other] : s.windows)
        if (other->owner == h) other->owner = HWND{};
    // The erase frees w, so whether it was a top-level window has to be read beforehand.
    bool top = !w->is_child();
    unlink(w);
    s.windows.erase(Word(h));
    if (top && machine::installed() && machine::current().display)
        machine::current().display->window_destroyed(Word(h));
}

UserState initial_state() {
    UserState s;
    // A COLORREF holds red in its low byte and blue in its third, so 0x800000 at index 2 is dark
    // blue.
    static constexpr COLORREF scheme[25] = {
        0xC0C0C0, 0x808000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
        0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080,
        0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xC0C0C0, 0x000000, 0xE1FFFF};
    std::copy(std::begin(scheme), std::end(scheme), s.sys_colors);
    return s;
}

void reset_user() { user() = initial_state(); }

}  // namespace

// CreateWindowEx takes one off this count for each request that has passed the class and parent
// checks, and fails it. A negative n counts as 0.
void fail_next_windows(int n) { user().failing_windows = std::max(n, 0); }
void fail_next_surfaces(int n) { user().failing_surfaces = std::max(n, 0); }

// Built on the first call, so code that runs during static initialisation can use it. A reset
// assigns over the same object: references to the state stay good, but Window pointers taken
// earlier do not.
UserState& user() {
    static UserState state = initial_state();
    return state;
}

// Gives null for a handle not in the table. The table owns windows through pointers, so a result
// stays good while others are added, until that window itself is destroyed.
Window* find_window(HWND h) {
    auto& ws = user().windows;
    auto it = ws.find(Word(h));
    return it == ws.end() ? nullptr : it->second.get();
}

Window& window_of(HWND h) { return *find_window(h); }

Window* top_level_of(Window* w) {
    while (w && w->is_child()) w = find_window(w->parent);
    return w;
}

// True only if the window and each ancestor up to its top-level window have the visible flag. A
// null w gives true.
bool is_visible(const Window* w) {
    for (; w; w = w->is_child() ? find_window(w->parent) : nullptr)
        if (!w->visible_flag()) return false;
    return true;
}

// A child's rect is relative to its parent, so the offsets add up: a child at (10, 5) in a
// top-level window at (100, 50) gives (110, 55).
POINT screen_origin(const Window* w) {
    int x = 0, y = 0;
    for (; w; w = w->is_child() ? find_window(w->parent) : nullptr) {
        x += w->rect.left;
        y += w->rect.top;
    }
    return {Integer(x), Integer(y)};
}

LRESULT send(HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
    Window* w = find_window(h);
    if (!w || !w->proc) return 0;
    return w->proc(h, message, wparam, lparam);
}

DWORD now_ms() {
    if (!machine::installed() || !machine::current().clock) return 0;
    return DWORD(machine::current().clock->now());
}

DWORD hwnd32_of(HWND h) {
    Window* w = find_window(h);
    return w ? w->handle32 : 0;
}

// The low word finds the window, then the whole value must match. A stale 0x00050040 is refused if
// handle 0x0040 now belongs to a window whose handle32 is 0x00090040.
HWND hwnd_from32(DWORD v) {
    Window* w = find_window(HWND{LOWORD(v)});
    return w && w->handle32 == v ? w->handle : HWND{};
}

// An unknown handle clears the setting. kept_with reads both the application and the main window,
// so changing either can alter which window others are kept with.
void set_application_window(HWND h) {
    user().application = find_window(h) ? h : HWND{};
    sync_all_displays();
}

HWND application_window() { return user().application; }

void set_main_window(HWND h) {
    user().main = find_window(h) ? h : HWND{};
    sync_all_displays();
}

void set_modal(HWND h, bool modal) {
    Window* w = find_window(h);
    if (!w || w->is_child() || w->modal == modal) return;
    w->modal = modal;
    sync_display(h);
}

// Returns the full count even when out is too small: with five windows and a capacity of 3, three
// handles are written and 5 is returned.
int top_level_windows(HWND* out, int capacity) {
    auto& list = user().top_levels;
    int n = 0;
    for (HWND h : list) {
        if (n < capacity) out[n] = h;
        ++n;
    }
    return n;
}

int window_count() { return int(user().windows.size()); }

// A window owned by the application window is kept with the main window instead. The result is
// null for a child, for a keeper that does not exist, and for a window that would be kept with
// itself.
HWND kept_with(const Window* w) {
    auto& s = user();
    if (w->is_child()) return HWND{};
    HWND over = w->owner != HWND{} && w->owner == s.application ? s.main : w->owner;
    return over == w->handle || !find_window(over) ? HWND{} : over;
}

// The style is inherited along the kept_with chain, so a dialog kept with a topmost window belongs
// to the top band without having the style itself.
bool in_top_band(const Window* w) {
    // Owners are made before what they own, so the chain ends; the bound is for the main window,
    // which the program names later and could be one of the windows kept with it.
    for (int depth = 0; w && depth < 64; ++depth) {
        if (w->ex_style & WS_EX_TOPMOST) return true;
        w = find_window(kept_with(w));
    }
    return false;
}

void raise_window(Window* w) {
    auto& list = siblings_of(w);
    unlink(w);
    if (w->is_child()) {
        list.insert(list.begin(), w->handle);
        return;
    }
    link_top_level(w);
    // The windows kept with it (and with those) stay above it, keeping their own order, as the
    // desktop keeps a dialog over the window it belongs to; one of another band keeps its band.
    std::vector<HWND> kept;
    for (HWND h : list)
        if (kept_under(&window_of(h), w->handle) && in_top_band(&window_of(h)) == in_top_band(w)) kept.push_back(h);
    // With D kept with W and the list A, D, W, raising W first gives W, A, D. D is then taken out
    // and put back just before W, which ends as D, W, A.
    for (HWND h : kept) list.erase(std::find(list.begin(), list.end(), h));
    list.insert(std::find(list.begin(), list.end(), w->handle), kept.begin(), kept.end());
}

}  // namespace win16

using namespace win16;

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
    auto& s = user();
    std::string key = upper(wc->lpszClassName);
    if (s.classes.contains(key)) return 0;
    auto cls = std::make_shared<WindowClass>();
    cls->name = wc->lpszClassName;
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    // Negative sizes become 0, because wnd_extra is later converted to an unsigned size for each
    // window's extra bytes.
    cls->cls_extra = std::max(wc->cbClsExtra, 0);
    cls->wnd_extra = std::max(wc->cbWndExtra, 0);
    cls->instance = wc->hInstance;
    cls->icon = wc->hIcon;
    cls->cursor = wc->hCursor;
    cls->background = wc->hbrBackground;
    s.classes.emplace(key, std::move(cls));
    return ATOM(0xC000 + s.classes.size());
}

BOOL UnregisterClass(LPCSTR class_name, HINSTANCE) {
    auto& s = user();
    auto it = s.classes.find(upper(class_name));
    if (it == s.classes.end()) return FALSE;
    // A class stays registered while a window still uses it. The instance argument plays no part
    // in the decision.
    for (auto& [k, w] : s.windows)
        if (w->cls == it->second) return FALSE;
    s.classes.erase(it);
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR class_name, WNDCLASS* wc) {
    auto& s = user();
    auto it = s.classes.find(upper(class_name));
    if (it == s.classes.end() || !wc) return FALSE;
    const WindowClass& c = *it->second;
    wc->style = c.style;
    wc->lpfnWndProc = c.proc;
    wc->cbClsExtra = c.cls_extra;
    wc->cbWndExtra = c.wnd_extra;
    wc->hInstance = c.instance;
    wc->hIcon = c.icon;
    wc->hCursor = c.cursor;
    wc->hbrBackground = c.background;
    wc->lpszMenuName = nullptr;
    // This is the caller's own string, so it has the caller's spelling and lasts only as long as
    // the caller keeps it.
    wc->lpszClassName = class_name;
    return TRUE;
}

int GetClassName(HWND h, LPSTR buffer, int size) {
    Window* w = find_window(h);
    if (!w || !buffer || size <= 0) return 0;
    // One byte is kept for the NUL: a size of 4 turns "Button" into "But" and returns 3.
    int n = std::min<int>(int(w->cls->name.size()), size - 1);
    std::memcpy(buffer, w->cls->name.data(), std::size_t(n));
    buffer[n] = 0;
    return n;
}

HWND CreateWindow(LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    return CreateWindowEx(0, class_name, window_name, style, x, y, width, height, parent, menu,
                          instance, param);
}

HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param) {
    auto& s = user();
    auto cls = s.classes.find(upper(class_name));
    if (cls == s.classes.end()) return HWND{};
    bool child = (style & WS_CHILD) != 0;
    Window* pw = find_window(parent);
    // A child needs a living parent. A top-level window may have none, but a handle that is given
    // must exist.
    if (child ? !pw : (parent != HWND{} && !pw)) return HWND{};
    if (s.failing_windows > 0) {
        --s.failing_windows;
        return HWND{};
    }
    if (!child && s.failing_surfaces > 0) {
        --s.failing_surfaces;
        return HWND{};
    }
    HWND h = allocate_handle();
    if (h == HWND{}) return HWND{};

    if (x == CW_USEDEFAULT) x = y = 0;
    // A default width replaces the height as well, whatever was passed: a 640 by 480 screen gives
    // 480 by 360.
    if (width == CW_USEDEFAULT) {
        width = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
        height = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);

    auto w = std::make_unique<Window>();
    w->handle = h;
    // A running number fills the high word, so 5 and handle 0x0040 give 0x00050040. It goes from
    // 0x7FFF back to 1, and it lets hwnd_from32 tell a new window from an earlier one with the
    // same low word.
    w->handle32 = (DWORD(s.next_high) << 16) | Word(h);
    s.next_high = s.next_high >= 0x7FFF ? Word(1) : Word(s.next_high + 1);
    w->cls = cls->second;
    w->proc = cls->second->proc;
    w->object = param;
    // Both bits are held back until the creation messages have been answered, so handlers see a
    // hidden window that is not minimized, and the end of this function applies them.
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE);
    w->ex_style = ex_style;
    w->instance = instance;
    w->rect = {Integer(x), Integer(y), Integer(x + width), Integer(y + height)};
    w->text = window_name ? window_name : "";
    w->extra.assign(std::size_t(cls->second->wnd_extra), 0);
    if (child) {
        w->parent = parent;
        w->id = Word(menu);
    } else if (pw) {
        // The owner is a top-level window even if a child was passed as the parent; its top-level
        // ancestor is used then.
        w->owner = top_level_of(pw)->handle;
    }
    Window* raw = w.get();
    // The window must be in the table before the first message, because send and the calls a
    // handler makes look it up by handle. raw stays valid after the move, as only ownership
    // changes hands.
    s.windows.emplace(Word(h), std::move(w));
    if (child) {
        pw->children.push_back(h);
    } else {
        // Its pixels are made when it first shows (UserPlacement.cpp).
        raw->surface = std::make_unique<machine::Surface>();
        raw->surface->release();
        link_top_level(raw);
        raw->told = display_state(raw);
        if (machine::installed() && machine::current().display)
            machine::current().display->window_created(Word(h), raw->told);
    }

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = Integer(width);
    cs.cy = Integer(height);
    cs.x = Integer(x);
    cs.y = Integer(y);
    cs.style = LONG(style);
    cs.lpszName = window_name;
    cs.lpszClass = class_name;
    cs.dwExStyle = ex_style;
    // WM_NCCREATE must answer nonzero and WM_CREATE anything but -1. The lookups catch a handler
    // that destroyed its own window, and the first failure stops the chain, so WM_CREATE does not
    // follow a refusal. DestroyWindow then undoes the linking, or returns FALSE if the window is
    // already gone.
    if (!send(h, WM_NCCREATE, 0, pointer_param(&cs)) || !find_window(h) ||
        send(h, WM_CREATE, 0, pointer_param(&cs)) == -1 || !find_window(h)) {
        DestroyWindow(h);
        return HWND{};
    }
    send(h, WM_SIZE, SIZE_RESTORED, MAKELONG(Word(width), Word(height)));
    send(h, WM_MOVE, 0, MAKELONG(Word(x), Word(y)));
    if (!find_window(h)) return HWND{};
    if (style & WS_VISIBLE) {
        ShowWindow(h, (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
    } else if (style & WS_MINIMIZE) {
        // Minimized but hidden: the state is set directly because ShowWindow would also make the
        // window visible.
        window_of(h).iconic = true;
        window_of(h).style |= WS_MINIMIZE;
        sync_display(h);
    }
    return find_window(h) ? h : HWND{};
}

BOOL DestroyWindow(HWND h) {
    Window* w = find_window(h);
    // The mark turns away a nested call for the same window, such as one made from its own
    // WM_DESTROY handler.
    if (!w || w->destroying) return FALSE;
    auto& s = user();
    if (!w->is_child()) {
        // Destroying an owned window changes top_levels, so the handles are gathered first.
        // Handlers run meanwhile, hence the new lookup of h afterwards.
        std::vector<HWND> owned;
        for (HWND t : s.top_levels)
            if (window_of(t).owner == h) owned.push_back(t);
        for (HWND o : owned) DestroyWindow(o);
        if ((w = find_window(h)) == nullptr) return TRUE;
    }
    w->destroying = true;
    bool was_visible = w->visible_flag();
    w->style &= ~WS_VISIBLE;
    if (was_visible) {
        invalidate_parent_area(w);
        sync_display(h);
    }
    auto within = [h](HWND x) { return x == h || IsChild(h, x); };
    if (within(s.focus)) drop_focus_within(h);
    if (within(s.capture)) ReleaseCapture();
    if (s.active == h) activate_another(h);
    w = find_window(h);
    if (w) w->destroying = false;  // destroy_tree marks the whole tree itself
    destroy_tree(h);
    return TRUE;
}

BOOL IsWindow(HWND h) { return find_window(h) ? TRUE : FALSE; }

// Descendants at any depth count, but a window is not its own child. The walk stops at a top-level
// window, so being owned does not count.
BOOL IsChild(HWND parent, HWND h) {
    Window* w = find_window(h);
    while (w && w->is_child()) {
        if (w->parent == parent) return TRUE;
        w = find_window(w->parent);
    }
    return FALSE;
}

HWND GetParent(HWND h) {
    Window* w = find_window(h);
    if (!w) return HWND{};
    return w->is_child() ? w->parent : w->owner;
}

// Returns the old parent, or null if refused. Moving a window under itself or its own descendant
// would close a loop that walks up the parents could not leave.
HWND SetParent(HWND child, HWND new_parent) {
    Window* w = find_window(child);
    Window* p = find_window(new_parent);
    // Only child windows move between parents; a top-level window keeps its surface.
    if (!w || !p || !w->is_child() || child == new_parent || IsChild(child, new_parent)) return HWND{};
    HWND old = w->parent;
    bool shown = is_visible(w);
    // Done before the move, while w->parent still names the window whose area will be uncovered.
    if (shown) invalidate_parent_area(w);
    unlink(w);
    w->parent = new_parent;
    p->children.push_back(child);
    retarget_dcs();
    if (shown) InvalidateRect(child, nullptr, TRUE);
    return old;
}

HWND GetWindow(HWND h, UINT relation) {
    Window* w = find_window(h);
    if (!w) return HWND{};
    if (relation == GW_OWNER) return w->is_child() ? HWND{} : w->owner;
    if (relation == GW_CHILD) return w->children.empty() ? HWND{} : w->children.front();
    auto& list = siblings_of(w);
    // A window in the table is linked in its sibling list, so the list is not empty and the search
    // succeeds. Next means further from the top.
    auto it = std::find(list.begin(), list.end(), h);
    switch (relation) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return it + 1 == list.end() ? HWND{} : *(it + 1);
    case GW_HWNDPREV: return it == list.begin() ? HWND{} : *(it - 1);
    default: return HWND{};
    }
}

HWND GetTopWindow(HWND parent) {
    if (parent == HWND{}) return user().top_levels.empty() ? HWND{} : user().top_levels.front();
    return GetWindow(parent, GW_CHILD);
}

void SetWindowObject(HWND h, void* object) {
    if (Window* w = find_window(h)) w->object = object;
}

void* GetWindowObject(HWND h) {
    Window* w = find_window(h);
    return w ? w->object : nullptr;
}

// Returns the previous procedure, so a replacement can pass messages on to it through
// CallWindowProc.
WNDPROC SetWindowProc(HWND h, WNDPROC proc) {
    Window* w = find_window(h);
    if (!w) return nullptr;
    WNDPROC old = w->proc;
    w->proc = proc;
    return old;
}

WNDPROC GetWindowProc(HWND h) {
    Window* w = find_window(h);
    return w ? w->proc : nullptr;
}

LRESULT CallWindowProc(WNDPROC proc, HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
    return proc ? proc(h, message, wparam, lparam) : 0;
}

LONG GetWindowLong(HWND h, int index) {
    Window* w = find_window(h);
    if (!w) return 0;
    if (index == GWL_STYLE) return LONG(w->style);
    if (index == GWL_EXSTYLE) return LONG(w->ex_style);
    // All four bytes must fit: with 6 extra bytes, the indexes 0 to 2 are accepted.
    if (index < 0 || std::size_t(index) + 4 > w->extra.size()) return 0;
    DWORD v = 0;
    // The bytes are stored low byte first and read from the top down: 78 56 34 12 gives
    // 0x12345678.
    for (int i = 3; i >= 0; --i) v = (v << 8) | w->extra[std::size_t(index + i)];
    return LONG(v);
}

LONG SetWindowLong(HWND h, int index, LONG value) {
    Window* w = find_window(h);
    if (!w) return 0;
    LONG old = GetWindowLong(h, index);
    if (index == GWL_STYLE) {
        w->style = DWORD(value);
    } else if (index == GWL_EXSTYLE) {
        w->ex_style = DWORD(value);
    } else if (index >= 0 && std::size_t(index) + 4 <= w->extra.size()) {
        for (int i = 0; i < 4; ++i) w->extra[std::size_t(index + i)] = BYTE(DWORD(value) >> (8 * i));
    } else {
        return 0;
    }
    // Only a style change concerns the display, and a child's change is reported through its
    // top-level window. Extra bytes are private to the program.
    if (index < 0) sync_display(top_level_of(w)->handle);
    return old;
}

WORD GetWindowWord(HWND h, int index) {
    Window* w = find_window(h);
    if (!w) return 0;
    if (index == GWW_ID) return w->id;
    if (index == GWW_HWNDPARENT) return Word(GetParent(h));
    if (index == GWW_HINSTANCE) return Word(w->instance);
    if (index < 0 || std::size_t(index) + 2 > w->extra.size()) return 0;
    return WORD(w->extra[std::size_t(index)] | (w->extra[std::size_t(index) + 1] << 8));
}

WORD SetWindowWord(HWND h, int index, WORD value) {
    Window* w = find_window(h);
    if (!w) return 0;
    WORD old = GetWindowWord(h, index);
    if (index == GWW_ID) {
        w->id = value;
    } else if (index >= 0 && std::size_t(index) + 2 <= w->extra.size()) {
        w->extra[std::size_t(index)] = BYTE(value);
        w->extra[std::size_t(index) + 1] = BYTE(value >> 8);
    } else {
        // The parent and instance words can be read through GetWindowWord but not set here; those
        // indexes are negative and end in this branch.
        return 0;
    }
    return old;
}

BOOL SetWindowText(HWND h, LPCSTR text) {
    if (!find_window(h)) return FALSE;
    // The text travels as a message, so a window procedure can keep its text in its own way;
    // DefWindowProc stores it in the window record. Null is sent as an empty text.
    return send(h, WM_SETTEXT, 0, pointer_param(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND h, LPSTR buffer, int size) {
    if (!find_window(h) || !buffer || size <= 0) return 0;
    return int(send(h, WM_GETTEXT, WPARAM(size), pointer_param(buffer)));
}

int GetWindowTextLength(HWND h) { return int(send(h, WM_GETTEXTLENGTH)); }
