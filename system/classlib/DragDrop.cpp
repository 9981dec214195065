// Drag and drop between controls: the drag under way, the control under the pointer, the drag cursor and the three events.
#include <cstdlib>

#include "system/classlib/Controls.h"
#include "system/win16/Reset.h"
#include "system/win16/User.h"

namespace classlib {
namespace {

// The pointer moves this far (in either direction) from the press before a drag that was not
// begun immediately starts.
constexpr int drag_threshold = 5;

struct Drag {
    bool active = false;
    bool started = false;    // past the threshold: targets are asked, the drag cursor shows
    TControl* source = nullptr;
    TControl* target = nullptr;  // the control under the pointer, asked last
    bool accepted = false;       // its last answer
    TPoint start, pos;           // screen
    HCURSOR saved_cursor{};
};
Drag g_drag;
// The source and target of a drag that is ending while its last handlers run; a handler may
// free either, or begin a new drag.
struct Ending {
    TControl* source = nullptr;
    TControl* target = nullptr;
};
Ending g_ending;
win16::ResetHook reset_drag([] {
    g_drag = {};
    g_ending = {};
});

// The library's control of a window, or of the nearest window it lies in.
TWinControl* library_window(HWND h) {
    while (h != HWND{}) {
        if (GetWindowProc(h) == control_proc)
            if (auto* w = static_cast<TWinControl*>(GetWindowObject(h))) return w;
        HWND parent = GetParent(h);
        if (parent == HWND{} || !IsChild(parent, h)) return nullptr;
        h = parent;
    }
    return nullptr;
}

// The control under the pointer: the library's window there, or its windowless child there.
TControl* control_at(TPoint screen) {
    TWinControl* window = library_window(WindowFromPoint(POINT{screen.x, screen.y}));
    if (!window) return nullptr;
    TControl* child = window->ControlAtPos(window->ScreenToClient(screen), false);
    return child ? child : window;
}

void start() {
    g_drag.started = true;
    g_drag.saved_cursor = GetCursor();
}

// Asks a control about the drag at the pointer; the answer counts only while it is the target.
bool ask(TControl* control, TDragState state) {
    const TPoint p = control->ScreenToClient(g_drag.pos);
    bool accept = false;
    control->DragOver(g_drag.source, p.x, p.y, state, accept);
    return accept;
}

void drag_to(TPoint screen) {
    g_drag.pos = screen;
    if (!g_drag.started) {
        if (std::abs(screen.x - g_drag.start.x) < drag_threshold && std::abs(screen.y - g_drag.start.y) < drag_threshold)
            return;
        start();
    }
    TControl* under = control_at(screen);
    if (under != g_drag.target) {
        if (TControl* old = g_drag.target) {
            g_drag.target = nullptr;
            g_drag.accepted = false;
            ask(old, dsDragLeave);
            if (!g_drag.active) return;  // the handler ended the drag
        }
        g_drag.target = under;
        if (under) {
            const bool accept = ask(under, dsDragEnter);
            if (!g_drag.active) return;
            g_drag.accepted = g_drag.target == under && accept;
        }
    } else if (under) {
        const bool accept = ask(under, dsDragMove);
        if (!g_drag.active) return;
        g_drag.accepted = g_drag.target == under && accept;
    }
    if (g_drag.source)
        SetCursor(cursor_handle(g_drag.accepted && g_drag.target ? g_drag.source->DragCursor() : crNoDrop));
}

void finish(bool drop) {
    if (!g_drag.active) return;
    const Drag d = g_drag;
    g_drag = {};
    g_ending = {d.source, d.started ? d.target : nullptr};
    if (d.source && d.source->MouseCapture()) d.source->SetMouseCapture(false);
    if (d.started) SetCursor(d.saved_cursor);
    bool dropped = false;
    if (TControl* target = g_ending.target) {
        const TPoint p = target->ScreenToClient(d.pos);
        if (drop && d.accepted) {
            dropped = true;
            target->DragDrop(d.source, p.x, p.y);
        } else {
            bool ignored = false;
            target->DragOver(d.source, p.x, p.y, dsDragLeave, ignored);
        }
    }
    TControl* source = g_ending.source;
    TControl* target = dropped ? g_ending.target : nullptr;
    g_ending = {};
    if (!source) return;
    const TPoint p = (target ? target : source)->ScreenToClient(d.pos);
    source->DoEndDrag(target, p.x, p.y);
}

}  // namespace

TControl* drag_source() { return g_drag.active ? g_drag.source : nullptr; }

bool drag_takes_key(UINT msg, WPARAM key) {
    if (!g_drag.active || msg != WM_KEYDOWN || key != VK_ESCAPE) return false;
    finish(false);
    return true;
}

void drag_capture_lost() { finish(false); }

// A control that goes away leaves the drag: as its source the drag ends with no events (there is
// nobody to tell), as a target it is no longer asked.
void forget_drag_control(TControl* control) {
    if (g_drag.active && g_drag.source == control) {
        if (g_drag.started) SetCursor(g_drag.saved_cursor);
        g_drag = {};
    }
    if (g_drag.target == control) {
        g_drag.target = nullptr;
        g_drag.accepted = false;
    }
    if (g_ending.source == control) g_ending.source = nullptr;
    if (g_ending.target == control) g_ending.target = nullptr;
}

}  // namespace classlib

void TControl::BeginDrag(bool Immediate) {
    if (classlib::g_drag.active) return;
    SetMouseCapture(true);
    if (!MouseCapture()) return;
    POINT p{};
    GetCursorPos(&p);
    classlib::g_drag = {};
    classlib::g_drag.active = true;
    classlib::g_drag.source = this;
    classlib::g_drag.start = classlib::g_drag.pos = Point(p.x, p.y);
    if (!Immediate) return;
    classlib::start();
    classlib::drag_to(classlib::g_drag.pos);
}

void TControl::EndDrag(bool Drop) {
    if (Dragging()) classlib::finish(Drop);
}

bool TControl::Dragging() const { return classlib::drag_source() == this; }

bool TControl::drag_mouse(UINT msg, int x, int y) {
    if (!Dragging()) return false;
    const TPoint screen = ClientToScreen(Point(x, y));
    switch (msg) {
        case WM_MOUSEMOVE:
            classlib::drag_to(screen);
            break;
        case WM_LBUTTONUP:
            if (screen.x != classlib::g_drag.pos.x || screen.y != classlib::g_drag.pos.y) classlib::drag_to(screen);
            EndDrag(true);
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            EndDrag(false);
            break;
        default:
            // Other buttons do nothing while a drag lasts.
            break;
    }
    return true;
}

void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
    accept = false;
    if (!on_drag_over_) return;
    accept = true;
    on_drag_over_(this, source, Integer(x), Integer(y), state, accept);
}

void TControl::DragDrop(TObject* source, int x, int y) { on_drag_drop_(this, source, Integer(x), Integer(y)); }

void TControl::DoEndDrag(TObject* target, int x, int y) { on_end_drag_(this, target, Integer(x), Integer(y)); }
