// Menu items, and the pop-up menu's window: layout, Windows 95 drawing, mouse, keys and its loop; at the end, what it publishes to the form reader.
#include "system/classlib/Menus.h"
#include "system/classlib/MenuHandle.h"

#include <algorithm>

#include "system/classlib/Forms.h"
#include "system/classlib/Graphics.h"
#include "system/classlib/Publishing.h"
#include "system/classlib/StdCtrlsDraw.h"
#include "system/classlib/UtilWindow.h"
#include "system/win16/Gdi.h"
#include "system/win16/Reset.h"
#include "system/win16/User.h"

namespace classlib {
namespace {

// Popup snapshots the visible children of the menu's root item into a MenuTrack on its own stack,
// has layout and place compute the geometry, and creates the window. It then publishes the track
// through g_track for the length of a modal loop. Painting reads that track, while the mouse and
// key handlers only change its hot, chosen and done fields; done ends the loop. The destructors of
// items and menus reach into the same track, so that either may be freed while the menu is open.
// The choice is carried out only after TrackScope has taken the window down.
constexpr LPCSTR menu_class = "#32768";

// The state of the one menu that may be open at a time.
struct MenuTrack {
    TPopupMenu* menu = nullptr;  // null once the menu component is gone
    HWND window{};
    // An entry turns null when its item is destroyed while the menu is open; it is not erased,
    // because rects is matched to it by index.
    std::vector<TMenuItem*> items;
    // Row rectangles in the window's client coordinates, separators included.
    std::vector<TRect> rects;
    TFont font;
    TFont bold;
    int check_width = 0;
    int hot = -1;
    bool done = false;
    // Stays null when the menu closes without a choice, and becomes null again if the chosen item
    // is destroyed during the loop.
    TMenuItem* chosen = nullptr;
};

// Points into Popup's stack frame, so it may be set only while that call is in its loop; non-null
// means a menu is open.
MenuTrack* g_track = nullptr;
win16::ResetHook reset_track([] { g_track = nullptr; });

// Takes any index, -1 included, so callers can pass hot unchecked. The null test covers items
// destroyed while shown.
bool selectable(const MenuTrack& t, int i) {
    return i >= 0 && i < int(t.items.size()) && t.items[std::size_t(i)] && !t.items[std::size_t(i)]->IsLine() &&
           t.items[std::size_t(i)]->Enabled();
}

// The Windows 95 menu: the standard menu font, rows a little taller than the text, a column for
// the check mark on the left and as much room again on the right.
void layout(MenuTrack& t, int& width, int& height) {
    int ppi = screen_pixels_per_inch();
    t.font.SetName("MS Sans Serif");
    // Eight points in pixels, rounded to nearest; at 96 pixels per inch 804 / 72 gives -11. The
    // negative sign asks for character height rather than cell height.
    t.font.SetHeight(Integer(-(8 * ppi + 36) / 72));
    t.font.SetColor(clMenuText);
    // Copied only after name, height and colour are set, so the two fonts differ in nothing but
    // the bold style.
    t.bold.Assign(&t.font);
    t.bold.SetStyle(fsBold);
    int item_height = screen_text_height(&t.font) + (4 * ppi + 48) / 96;
    // At least three pixels, so that the two-pixel groove paint draws always fits.
    int line_height_px = std::max(3, item_height / 2);
    constexpr int frame = 3;
    t.check_width = item_height;
    int text = 0;
    for (TMenuItem* item : t.items) {
        if (item->IsLine()) continue;
        TRect r = measure_text(item->Default() ? &t.bold : &t.font, item->Caption(), Rect(0, 0, 0, 0), DT_SINGLELINE);
        text = std::max<int>(text, r.right);
    }
    // With a row height of 17 and a widest caption of 60 this is 6 + 34 + 60 = 100. Separators add
    // nothing to the width.
    width = 2 * frame + 2 * t.check_width + text;
    int y = frame;
    for (TMenuItem* item : t.items) {
        int h = item->IsLine() ? line_height_px : item_height;
        t.rects.push_back(Rect(frame, y, width - frame, y + h));
        y += h;
    }
    height = y + frame;
}

// Gives -1 for the frame, a separator or a disabled item as well as for a point outside, so a
// result of 0 or more can be chosen as it is.
int item_at(const MenuTrack& t, TPoint pt) {
    for (std::size_t i = 0; i < t.rects.size(); ++i)
        if (rect_contains(t.rects[i], pt)) return selectable(t, int(i)) ? int(i) : -1;
    return -1;
}

// The early return spares a repaint for every mouse move within one row. The background needs no
// erasing, as paint fills the whole client area.
void set_hot(MenuTrack& t, int i) {
    if (i == t.hot) return;
    t.hot = i;
    InvalidateRect(t.window, nullptr, FALSE);
}

// Only records the choice; Popup acts on it after the loop. The index is not checked here, so
// callers test it with selectable first.
void choose(MenuTrack& t, int i) {
    t.chosen = t.items[std::size_t(i)];
    t.done = true;
}

// Steps at most once round the list, so a menu with nothing selectable leaves the highlight alone.
void move_hot(MenuTrack& t, int direction) {
    int n = int(t.items.size());
    int i = t.hot;
    for (int k = 0; k < n; ++k) {
        // Adding n keeps the remainder from going negative: up from row 0 of 4 gives (0 - 1 + 4) %
        // 4 = 3. With no highlight, Down starts at the first row and Up at the last.
        i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
        if (selectable(t, i)) {
            set_hot(t, i);
            return;
        }
    }
}

void mnemonic(MenuTrack& t, char key) {
    std::vector<int> matches;
    for (int i = 0; i < int(t.items.size()); ++i)
        if (selectable(t, i) && is_accel(key, t.items[std::size_t(i)]->Caption())) matches.push_back(i);
    if (matches.empty()) return;
    if (matches.size() == 1) {
        choose(t, matches.front());
        return;
    }
    // matches is in ascending order, so this finds the first match below the highlight. With
    // matches 1 and 4, a highlight on 1 moves to 4, and one on 4 wraps to 1.
    auto next = std::upper_bound(matches.begin(), matches.end(), t.hot);
    set_hot(t, next == matches.end() ? matches.front() : *next);
}

void fill(TCanvas& canvas, const TRect& r, TColor color) {
    canvas.Brush()->SetColor(color);
    canvas.FillRect(r);
}

void draw_check(TCanvas& canvas, const TRect& column, TColor color) {
    // Seven columns of three pixels each, falling then rising: the tick.
    static constexpr int tops[7] = {2, 3, 4, 3, 2, 1, 0};
    // Centres the 7 by 7 mark; a column 17 wide leaves 5 pixels to its left.
    int x = column.left + (column.right - column.left - 7) / 2;
    int y = column.top + (column.bottom - column.top - 7) / 2;
    for (int c = 0; c < 7; ++c) fill(canvas, Rect(x + c, y + tops[c], x + c + 1, y + tops[c] + 3), color);
}

void paint(MenuTrack& t, HDC dc) {
    TCanvas canvas;
    canvas.SetHandle(dc);
    RECT client;
    GetClientRect(t.window, &client);
    canvas.Brush()->SetStyle(bsSolid);
    fill(canvas, client, clMenu);
    TRect r = client;
    frame_3d(&canvas, r, cl3DLight, cl3DDkShadow, 1);
    frame_3d(&canvas, r, clBtnHighlight, clBtnShadow, 1);
    constexpr unsigned format = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    for (std::size_t i = 0; i < t.items.size(); ++i) {
        TMenuItem* item = t.items[i];
        const TRect& ir = t.rects[i];
        // A paint can still arrive between an item's destruction and the end of the loop.
        if (!item) continue;
        if (item->IsLine()) {
            // Centres the groove: a row from 20 to 28 gets its dark line at 23 and its light line
            // at 24.
            int y = ir.top + (ir.bottom - ir.top) / 2 - 1;
            fill(canvas, Rect(ir.left + 1, y, ir.right - 1, y + 1), clBtnShadow);
            fill(canvas, Rect(ir.left + 1, y + 1, ir.right - 1, y + 2), clBtnHighlight);
            continue;
        }
        bool hot = int(i) == t.hot;
        if (hot) fill(canvas, ir, clHighlight);
        canvas.SetFont(item->Default() ? &t.bold : &t.font);
        TRect text = Rect(ir.left + t.check_width, ir.top, ir.right, ir.bottom);
        TColor ink = hot ? clHighlightText : clMenuText;
        if (item->Enabled())
            draw_text(&canvas, item->Caption(), text, format, ink);
        else
            draw_disabled_text(&canvas, item->Caption(), text, format);
        if (item->Checked())
            draw_check(canvas, Rect(ir.left, ir.top, ir.left + t.check_width, ir.bottom),
                       item->Enabled() ? ink : clGrayText);
    }
    // The device context belongs to the BeginPaint and EndPaint pair in menu_proc, so the canvas
    // lets go of it before it is destroyed.
    canvas.SetHandle(HDC{});
}

bool inside_client(HWND window, TPoint pt) {
    RECT r;
    GetClientRect(window, &r);
    return rect_contains(r, pt);
}

LRESULT menu_proc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
    MenuTrack* t = g_track;
    // Messages sent while the window is being created or taken down find no track and get the
    // default handling.
    if (!t || t->window != window) return DefWindowProc(window, msg, wparam, lparam);
    TPoint pt = Point(Integer(LOWORD(DWORD(lparam))), Integer(HIWORD(DWORD(lparam))));
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            paint(*t, dc);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            // Claims the background as erased, since paint covers all of it; erasing first would
            // flicker.
            return 1;
        case WM_MOUSEACTIVATE:
            // Keeps a click on the menu from taking activation away from the program's active
            // window.
            return MA_NOACTIVATE;
        case WM_MOUSEMOVE:
            set_hot(*t, item_at(*t, pt));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // Presses outside the window arrive here only because Popup captured the mouse. A
            // press inside merely moves the highlight; the release chooses.
            if (!inside_client(window, pt))
                t->done = true;
            else
                set_hot(*t, item_at(*t, pt));
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            // A release over the frame, a separator, a disabled item or outside leaves the menu
            // open, so letting go of the button that opened it does not close it.
            if (int i = item_at(*t, pt); i >= 0) choose(*t, i);
            return 0;
        // lparam names the window gaining the capture. TrackScope's own release does not get this
        // far, because g_track is null by then.
        case WM_CAPTURECHANGED:
            // Someone else took the mouse: the menu gives up.
            if (HWND(Word(lparam)) != window) t->done = true;
            return 0;
        default:
            return DefWindowProc(window, msg, wparam, lparam);
    }
}

// The menu takes every key while it is open; everything else goes on as in any of the
// library's loops.
bool menu_keys(MenuTrack& t, MSG& msg) {
    // Every path returns true: the message has been dealt with here, and no key message is
    // dispatched to a window.
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) {
        dispatch_message(msg);
        return true;
    }
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            switch (msg.wParam) {
                case VK_UP: move_hot(t, -1); break;
                case VK_DOWN: move_hot(t, 1); break;
                case VK_RETURN:
                    // Tested again because the highlighted item may have been disabled or
                    // destroyed since it was highlighted.
                    if (selectable(t, t.hot))
                        choose(t, t.hot);
                    else
                        t.done = true;
                    break;
                case VK_ESCAPE:
                case VK_MENU:
                case VK_F10: t.done = true; break;
                // Translation posts the character message that reaches mnemonic on a later turn of
                // the loop.
                default: TranslateMessage(&msg); break;
            }
            return true;
        case WM_CHAR:
        case WM_SYSCHAR:
            mnemonic(t, char(msg.wParam));
            return true;
        default:
            return true;
    }
}

void register_menu_class() {
    WNDCLASS wc;
    // The class outlives each menu, so later calls find it registered.
    if (GetClassInfo(HINSTANCE{}, menu_class, &wc)) return;
    wc = WNDCLASS{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = menu_proc;
    wc.lpszClassName = menu_class;
    RegisterClass(&wc);
}

// Where the menu goes: at the point, flipped to its other side where it would leave the screen,
// and never beyond the top-left corner.
TPoint place(int x, int y, int width, int height, TPopupAlignment alignment) {
    // On a screen 640 wide, a left-aligned menu of width 100 at x = 600 would end at 700, so it
    // flips to 500. If x is itself off the screen, at 800, the flipped 700 still does not fit and
    // the menu is pushed to 540. The test against 0 comes last, so a menu wider than the screen
    // shows its left part.
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int left = alignment == paRight ? x - width : alignment == paCenter ? x - width / 2 : x;
    if (left + width > sw) left = std::min(left, x - width);
    if (left + width > sw) left = sw - width;
    if (left < 0) left = 0;
    int top = y;
    if (top + height > sh) top = y - height;
    if (top < 0) top = 0;
    return Point(left, top);
}

// Takes the menu window down however the loop ends.
struct TrackScope {
    MenuTrack& t;
    ~TrackScope() {
        // Cleared first, so that messages sent by the two calls below no longer reach the track.
        g_track = nullptr;
        // Another window may have taken the capture meanwhile, and must keep it.
        if (GetCapture() == t.window) ReleaseCapture();
        // The window may already be gone, destroyed along with its owner when the menu component
        // was freed.
        if (IsWindow(t.window)) DestroyWindow(t.window);
    }
};

}  // namespace
}  // namespace classlib

using namespace classlib;

// ---- TMenuItem -----------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), command_(take_command()) {}

// Each child's destructor removes the child from items_, which is what ends the loop that deletes
// the children.
TMenuItem::~TMenuItem() {
    if (g_track) {
        for (TMenuItem*& shown : g_track->items)
            if (shown == this) {
                shown = nullptr;
                g_track->done = true;
            }
        if (g_track->chosen == this) g_track->chosen = nullptr;
    }
    while (!items_.empty()) delete items_.back();
    if (parent_) parent_->Remove(this);
    give_back_command(command_);
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item || item == this) return;
    // Done before the index is clamped, since a move within one parent shortens the list: adding A
    // to A, B, C passes 3, the removal leaves two, and 2 puts A last.
    if (item->parent_) item->parent_->Remove(item);
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    Changed();
}

// Only unlinks the item, without freeing it; an item that is not a child is ignored.
void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
    Changed();
}

// Items throws on an index out of range, so nothing is deleted then. The destructor does the
// unlinking.
void TMenuItem::Delete(int index) { delete Items(index); }

void TMenuItem::Click() {
    if (enabled_) on_click_(this);
}

// ---- TPopupMenu ----------------------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner) {
    // The root has no owner, so the menu's destructor must delete it.
    items_ = new TMenuItem(nullptr);
    items_->menu_ = this;
    menu_made(this);
}

TPopupMenu::~TPopupMenu() {
    if (g_track && g_track->menu == this) {
        g_track->menu = nullptr;
        g_track->done = true;
    }
    menu_gone(this);
    // Cut before the delete, because children leaving the root report changes that would otherwise
    // reach a menu being destroyed.
    items_->menu_ = nullptr;
    delete items_;
    if (handle_ != HMENU{}) DestroyMenu(handle_);
    if (window_ != HWND{}) DeallocateHWnd(window_);
}

HWND TPopupMenu::OpenMenuWindow() { return g_track ? g_track->window : HWND{}; }

TRect TPopupMenu::OpenItemRect(const TMenuItem* item) {
    if (!g_track) return Rect(0, 0, 0, 0);
    for (std::size_t i = 0; i < g_track->items.size(); ++i) {
        if (g_track->items[i] != item) continue;
        TRect r = g_track->rects[i];
        RECT w;
        GetWindowRect(g_track->window, &w);
        // The window has no border, so its client origin is its top-left corner: a row at (3, 20)
        // in a window at (500, 410) lies at (503, 430).
        OffsetRect(&r, w.left, w.top);
        return r;
    }
    return Rect(0, 0, 0, 0);
}

void TPopupMenu::Notification(TComponent* component, bool removing) {
    TComponent::Notification(component, removing);
    if (removing && component == popup_component_) popup_component_ = nullptr;
}

void TPopupMenu::Popup(int X, int Y) {
    if (g_track) return;
    // Runs before the items are gathered, so the handler can still add, hide or enable them for
    // this showing.
    on_popup_(this);
    MenuTrack track;
    track.menu = this;
    for (int i = 0; i < items_->Count(); ++i)
        if (items_->Items(i)->Visible()) track.items.push_back(items_->Items(i));
    if (track.items.empty()) return;
    int width = 0, height = 0;
    layout(track, width, height);
    TPoint at = place(X, Y, width, height, alignment_);

    register_menu_class();
    // Kept in a local because it is needed after the loop, when this object may be gone.
    HWND commands = CommandWindow();
    track.window = CreateWindowEx(WS_EX_TOPMOST, menu_class, "", WS_POPUP, at.x, at.y, width, height, commands,
                                  HMENU{}, HINSTANCE{}, nullptr);
    if (track.window == HWND{}) return;
    bool finished = false;
    {
        // Set before the window is shown, so the first paint finds its track; the inner block ends
        // before the choice is acted on, so the handler runs with no menu open.
        g_track = &track;
        TrackScope scope{track};
        ShowWindow(track.window, SW_SHOWNA);
        // Opened from the tray with none of the program's windows active, the keys would have
        // nowhere to go; then the menu takes them itself.
        if (GetActiveWindow() == HWND{}) SetFocus(track.window);
        SetCapture(track.window);
        win16::ModalOptions options;
        options.window = track.window;
        options.filter = [&track](MSG& msg) { return menu_keys(track, msg); };
        finished = win16::run_modal_loop([&track] { return track.done; }, options);
    }
    // Nothing of this object is touched from here on: the handler may free it. A menu freed
    // meanwhile took its items and its window along, so nothing is chosen then.
    if (!finished || !track.chosen) return;
    // Sent rather than posted, so Popup returns after the handler has run. An item with command 0
    // is clicked directly, without the command window.
    if (track.chosen->Command() == 0)
        track.chosen->Click();
    else
        SendMessage(commands, WM_COMMAND, WPARAM(track.chosen->Command()), 0);
}

// ---- published to the form reader ---------------------------------------------------------------

namespace classlib {

namespace {

// An item read inside a menu joins its items, one read inside an item joins that item's; the
// reader creates them in stored order, so Add keeps that order.
bool place_menu_item(TMenuItem& item, TComponent* enclosing) {
    if (auto* menu = dynamic_cast<TPopupMenu*>(enclosing)) {
        menu->Items()->Add(&item);
        return true;
    }
    if (auto* parent = dynamic_cast<TMenuItem*>(enclosing)) {
        parent->Add(&item);
        return true;
    }
    // Inside anything else, or with no enclosing component, the item joins no menu.
    return false;
}

}  // namespace

void register_menus_unit() {
    register_enum<TPopupAlignment>("TPopupAlignment", {{"paLeft", paLeft}, {"paRight", paRight}, {"paCenter", paCenter}});
    // The items are no property: each is stored as an object inside the menu and placed there.
    RegisterClass<TPopupMenu, TComponent>("TPopupMenu")
        .Property("Alignment", &TPopupMenu::SetAlignment)
        .Property("AutoPopup", &TPopupMenu::SetAutoPopup)
        .Property("OnPopup", &TPopupMenu::SetOnPopup);
    // Placement hands the reader place_menu_item, which is how a stored item finds its menu or
    // parent item.
    RegisterClass<TMenuItem, TComponent>("TMenuItem")
        .Property("Caption", &TMenuItem::SetCaption)
        .Property("Checked", &TMenuItem::SetChecked)
        .Property("Default", &TMenuItem::SetDefault)
        .Property("Enabled", &TMenuItem::SetEnabled)
        .Property("Visible", &TMenuItem::SetVisible)
        .Property("OnClick", &TMenuItem::SetOnClick)
        .Placement(&place_menu_item);
}

}  // namespace classlib
