// USER: window classes and windows, the message queue, timers, painting, mouse and keyboard,
// message boxes and the standard colours.
#pragma once

#include <functional>

#include "system/win16/WinTypes.h"

// ---- messages ------------------------------------------------------------------------------------

constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
               WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007,
               WM_KILLFOCUS = 0x0008, WM_ENABLE = 0x000A, WM_SETREDRAW = 0x000B,
               WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_GETTEXTLENGTH = 0x000E,
               WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUERYENDSESSION = 0x0011,
               WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014, WM_SYSCOLORCHANGE = 0x0015,
               WM_SHOWWINDOW = 0x0018, WM_CTLCOLOR = 0x0019, WM_ACTIVATEAPP = 0x001C,
               WM_CANCELMODE = 0x001F, WM_SETCURSOR = 0x0020, WM_MOUSEACTIVATE = 0x0021,
               WM_SETFONT = 0x0030, WM_GETFONT = 0x0031, WM_NCCREATE = 0x0081,
               WM_NCDESTROY = 0x0082, WM_NCHITTEST = 0x0084, WM_NCACTIVATE = 0x0086,
               WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYFIRST = 0x0100, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102,
               WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106,
               WM_KEYLAST = 0x0108;
constexpr UINT WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112,
               WM_TIMER = 0x0113, WM_INITMENUPOPUP = 0x0117, WM_MENUSELECT = 0x011F,
               WM_ENTERIDLE = 0x0121;
constexpr UINT WM_MOUSEFIRST = 0x0200, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
               WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204,
               WM_RBUTTONUP = 0x0205, WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207,
               WM_MBUTTONUP = 0x0208, WM_MBUTTONDBLCLK = 0x0209, WM_MOUSELAST = 0x0209;
constexpr UINT WM_CAPTURECHANGED = 0x0215;  // sent to the window that loses the capture
// A window asked to paint itself into the DC in wParam, whether or not it is on screen; lParam
// holds PRF_ flags. WM_PRINTCLIENT asks for the client area alone (DefWindowProc draws nothing).
constexpr UINT WM_PRINT = 0x0317, WM_PRINTCLIENT = 0x0318;
constexpr UINT WM_USER = 0x0400;

// WM_ACTIVATE wParam; lParam: the other window in the low word, "minimized" in the high word.
constexpr WPARAM WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
// WM_MOUSEACTIVATE results.
constexpr LRESULT MA_ACTIVATE = 1, MA_ACTIVATEANDEAT = 2, MA_NOACTIVATE = 3,
                  MA_NOACTIVATEANDEAT = 4;
constexpr LRESULT HTCLIENT = 1;
// WM_SIZE wParam.
constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
// WM_SHOWWINDOW lParam when an owner's minimizing or restoring is the cause.
constexpr LPARAM SW_PARENTCLOSING = 1, SW_PARENTOPENING = 3;
// WM_PRINT lParam. The windows have no frame of their own to draw (the desktop draws it), so
// PRF_NONCLIENT adds nothing to the picture.
constexpr LPARAM PRF_CHECKVISIBLE = 0x0001, PRF_NONCLIENT = 0x0002, PRF_CLIENT = 0x0004,
                 PRF_ERASEBKGND = 0x0008, PRF_CHILDREN = 0x0010;
// WM_SYSCOMMAND wParam.
constexpr WPARAM SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030,
                 SC_CLOSE = 0xF060, SC_RESTORE = 0xF120;

// ---- window and class styles ---------------------------------------------------------------------

constexpr DWORD WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
                WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
                WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000,
                WS_MAXIMIZE = 0x01000000, WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000,
                WS_DLGFRAME = 0x00400000, WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000,
                WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000,
                WS_TABSTOP = 0x00010000, WS_MINIMIZEBOX = 0x00020000,
                WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001, WS_EX_NOPARENTNOTIFY = 0x00000004,
                WS_EX_TOPMOST = 0x00000008, WS_EX_TRANSPARENT = 0x00000020,
                WS_EX_TOOLWINDOW = 0x00000080, WS_EX_APPWINDOW = 0x00040000;

constexpr UINT CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008, CS_OWNDC = 0x0020,
               CS_CLASSDC = 0x0040, CS_PARENTDC = 0x0080, CS_SAVEBITS = 0x0800;

constexpr Integer CW_USEDEFAULT = Integer(0x8000);

// ---- ShowWindow, SetWindowPos, GetWindow, window words -------------------------------------------

constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2,
              SW_SHOWMAXIMIZED = 3, SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5,
              SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7, SW_SHOWNA = 8, SW_RESTORE = 9;

constexpr UINT SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004,
               SWP_NOREDRAW = 0x0008, SWP_NOACTIVATE = 0x0010, SWP_FRAMECHANGED = 0x0020,
               SWP_SHOWWINDOW = 0x0040, SWP_HIDEWINDOW = 0x0080;
inline constexpr HWND HWND_TOP{0}, HWND_BOTTOM{1}, HWND_TOPMOST{0xFFFF}, HWND_NOTOPMOST{0xFFFE};

constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4,
               GW_CHILD = 5;
constexpr int GWW_HINSTANCE = -6, GWW_HWNDPARENT = -8, GWW_ID = -12, GWL_STYLE = -16,
              GWL_EXSTYLE = -20;

// ---- message boxes -------------------------------------------------------------------------------

constexpr UINT MB_OK = 0x0000, MB_OKCANCEL = 0x0001, MB_ABORTRETRYIGNORE = 0x0002,
               MB_YESNOCANCEL = 0x0003, MB_YESNO = 0x0004, MB_RETRYCANCEL = 0x0005,
               MB_ICONHAND = 0x0010, MB_ICONSTOP = 0x0010, MB_ICONERROR = 0x0010,
               MB_ICONQUESTION = 0x0020, MB_ICONEXCLAMATION = 0x0030, MB_ICONWARNING = 0x0030,
               MB_ICONASTERISK = 0x0040, MB_ICONINFORMATION = 0x0040, MB_DEFBUTTON1 = 0x0000,
               MB_DEFBUTTON2 = 0x0100, MB_DEFBUTTON3 = 0x0200, MB_APPLMODAL = 0x0000,
               MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000, MB_TYPEMASK = 0x000F,
               MB_ICONMASK = 0x00F0, MB_DEFMASK = 0x0F00, MB_MODEMASK = 0x3000;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// ---- colours, metrics, keys ----------------------------------------------------------------------

constexpr int COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2,
              COLOR_INACTIVECAPTION = 3, COLOR_MENU = 4, COLOR_WINDOW = 5,
              COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8,
              COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11,
              COLOR_APPWORKSPACE = 12, COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14,
              COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18,
              COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20, COLOR_3DDKSHADOW = 21,
              COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24;
constexpr int COLOR_3DFACE = COLOR_BTNFACE, COLOR_3DSHADOW = COLOR_BTNSHADOW,
              COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;

constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXBORDER = 5, SM_CYBORDER = 6,
              SM_CYCAPTION = 4, SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13,
              SM_CYCURSOR = 14, SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37, SM_CXSMICON = 49,
              SM_CYSMICON = 50;

constexpr WPARAM MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008,
                 MK_MBUTTON = 0x0010;

constexpr int VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04,
              VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
              VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
              VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
              VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
              VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_NUMPAD0 = 0x60, VK_NUMPAD9 = 0x69,
              VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
              VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F10 = 0x79, VK_F12 = 0x7B,
              VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
              VK_OEM_PERIOD = 0xBE;
// Letters and digits are their upper-case ASCII codes ('A', '0').

constexpr UINT PM_NOREMOVE = 0x0000, PM_REMOVE = 0x0001, PM_NOYIELD = 0x0002;

// ---- records -------------------------------------------------------------------------------------

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;  // bytes of window words, read with GetWindowWord / GetWindowLong
    HINSTANCE hInstance{};
    HICON hIcon{};
    HCURSOR hCursor{};
    HBRUSH hbrBackground{};  // a brush, or a system colour + 1; WM_ERASEBKGND fills with it
    LPCSTR lpszMenuName = nullptr;
    LPCSTR lpszClassName = nullptr;
};

struct PAINTSTRUCT {
    HDC hdc{};
    BOOL fErase = FALSE;  // the background still needs erasing (WM_ERASEBKGND answered 0)
    RECT rcPaint;
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
    BYTE rgbReserved[16] = {};
};

using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);

// WM_NCCREATE and WM_CREATE carry one in lParam (see win16::param_pointer).
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance{};
    HMENU hMenu{};
    HWND hwndParent{};
    Integer cy = 0;
    Integer cx = 0;
    Integer y = 0;
    Integer x = 0;
    LONG style = 0;
    LPCSTR lpszName = nullptr;
    LPCSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

// ---- classes and windows -------------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc);  // 0 when the name is taken or missing
BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, WNDCLASS* wc);
int GetClassName(HWND window, LPSTR buffer, int size);

// Top-level windows have no frame of their own (the desktop draws it), so the client area of every
// window is its whole window rectangle. New child windows go to the bottom of their siblings' order,
// new top-level windows to the top of theirs (topmost or not). param is the host object that
// GetWindowObject returns from the first message on (WM_NCCREATE); null for none.
HWND CreateWindow(LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param);
// Destroys the windows it owns first, then sends WM_DESTROY to it and its children (parents
// first) and WM_NCDESTROY (children first).
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsChild(HWND parent, HWND window);
HWND GetParent(HWND window);  // the parent of a child window, the owner of a top-level one
HWND SetParent(HWND child, HWND new_parent);
HWND GetWindow(HWND window, UINT relation);
HWND GetTopWindow(HWND parent);  // null parent: the top-level window at the top
HWND WindowFromPoint(POINT screen);
HWND ChildWindowFromPoint(HWND parent, POINT client);

// The host object attached to a window (a 32-bit window word cannot hold a host pointer).
void SetWindowObject(HWND window, void* object);
void* GetWindowObject(HWND window);
// Replaces the window procedure (subclassing) and returns the previous one.
WNDPROC SetWindowProc(HWND window, WNDPROC proc);
WNDPROC GetWindowProc(HWND window);
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wparam, LPARAM lparam);

LONG GetWindowLong(HWND window, int index);  // GWL_STYLE, GWL_EXSTYLE or an offset into the window words
LONG SetWindowLong(HWND window, int index, LONG value);
WORD GetWindowWord(HWND window, int index);  // GWW_ID, GWW_HWNDPARENT, GWW_HINSTANCE or an offset
WORD SetWindowWord(HWND window, int index, WORD value);

BOOL SetWindowText(HWND window, LPCSTR text);  // through WM_SETTEXT
int GetWindowText(HWND window, LPSTR buffer, int size);
int GetWindowTextLength(HWND window);

// Rectangles: a window's is in screen coordinates, its client rectangle starts at 0, 0.
void GetWindowRect(HWND window, RECT* rect);
void GetClientRect(HWND window, RECT* rect);
void ClientToScreen(HWND window, POINT* point);
void ScreenToClient(HWND window, POINT* point);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND window);

// Returns whether the window was visible before. Minimizing a window hides the visible windows it
// owns (they get WM_SHOWWINDOW with SW_PARENTCLOSING); restoring it shows those again.
BOOL ShowWindow(HWND window, int command);
BOOL ShowOwnedPopups(HWND owner, BOOL show);
BOOL IsWindowVisible(HWND window);  // it and all its parents have WS_VISIBLE (owners do not count)
BOOL IsIconic(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);  // returns whether it was disabled before
BOOL IsWindowEnabled(HWND window);

HWND SetActiveWindow(HWND window);  // top-level windows only; returns the previously active one
HWND GetActiveWindow();
HWND SetFocus(HWND window);  // activates the window's top-level window first
HWND GetFocus();

// ---- messages ------------------------------------------------------------------------------------

// GetMessage takes, in this order: posted messages, WM_QUIT, input, WM_PAINT, WM_TIMER. When it
// finds nothing it presents the changed surfaces and waits on the clock for input or the next timer.
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last);
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
void WaitMessage();
BOOL PostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL TranslateMessage(const MSG* msg);  // posts WM_CHAR / WM_SYSCHAR for a character key
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exit_code);
DWORD GetMessageTime();
DWORD GetMessagePos();  // screen x in the low word, y in the high word
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// ---- timers --------------------------------------------------------------------------------------

// A window timer's WM_TIMER goes to the window (or to proc when given). Setting an existing id again
// re-arms it with the new period; that takes no new timer from the system and so is never refused.
// A null window makes a new id. Returns 0 when no timer is left.
UINT SetTimer(HWND window, UINT id, UINT elapse_ms, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT id);
DWORD GetTickCount();
DWORD GetCurrentTime();

// ---- painting ------------------------------------------------------------------------------------

// Update regions are kept as bounding rectangles. Invalidating a window without WS_CLIPCHILDREN
// invalidates the children it covers as well, since its painting draws over them.
void InvalidateRect(HWND window, const RECT* rect, BOOL erase);
void ValidateRect(HWND window, const RECT* rect);
void UpdateWindow(HWND window);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
void EndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
HDC GetDC(HWND window);  // a null window gives a DC that measures but draws nowhere
HDC GetWindowDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// ---- mouse and keyboard --------------------------------------------------------------------------

HWND SetCapture(HWND window);  // returns the previous holder
void ReleaseCapture();
HWND GetCapture();
void GetCursorPos(POINT* point);
void SetCursorPos(int x, int y);
// The pointer's shape. The system's shapes come from LoadCursor with no instance and an IDC_
// number (the program has no cursor resources of its own); CreateCursor makes a monochrome one
// from an AND and an XOR mask (1 bit per pixel, WORD-aligned rows, top-down). SetCursor shows a
// shape and returns the one shown before; 0 hides the pointer.
constexpr WORD IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515, IDC_UPARROW = 32516,
               IDC_SIZE = 32640, IDC_ICON = 32641, IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643,
               IDC_SIZEWE = 32644, IDC_SIZENS = 32645;
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR CreateCursor(HINSTANCE instance, int x_hot, int y_hot, int width, int height, const void* and_bits,
                     const void* xor_bits);
BOOL DestroyCursor(HCURSOR cursor);  // the system's shapes stay; TRUE for them as well
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int GetKeyState(int vk);       // as of the last key message taken; bit 15 down, bit 0 toggled
int GetAsyncKeyState(int vk);  // as of now
UINT GetDoubleClickTime();
void SetDoubleClickTime(UINT ms);

// ---- system --------------------------------------------------------------------------------------

DWORD GetSysColor(int index);  // the Windows 95 standard scheme; 0 for an unknown index
void SetSysColors(int count, const int* indexes, const COLORREF* colors);
int GetSystemMetrics(int index);
void MessageBeep(UINT type);

// A modal loop with its own top-level window; returns the ID of the button chosen, 0 when the
// program is told to end (WM_QUIT) while it is up.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

// ---- menus ---------------------------------------------------------------------------------------

// Pop-up menus as the system keeps them: a list of items, each a command number with its text and
// state, or a separator. Items are named by command (MF_BYCOMMAND) or by position (MF_BYPOSITION).
// Submenus, bitmaps and owner-drawn items are not kept: asking for one fails. The program's own
// pop-up is drawn by the class library from its items; the handle is how others (a desktop that
// shows the tray's menu itself) read the menu and choose from it, with WM_COMMAND to the window the
// menu's commands go to.
constexpr UINT MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000, MF_ENABLED = 0x0000, MF_GRAYED = 0x0001, MF_DISABLED = 0x0002,
               MF_UNCHECKED = 0x0000, MF_CHECKED = 0x0008, MF_BITMAP = 0x0004, MF_POPUP = 0x0010,
               MF_OWNERDRAW = 0x0100, MF_SEPARATOR = 0x0800;
// GetMenuState's mark of the default item (shown in bold).
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MENU_NONE = 0xFFFF;  // what the queries answer for no such item

HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text);
// Before the item named by where; MF_BYPOSITION with MENU_NONE appends.
BOOL InsertMenu(HMENU menu, UINT where, UINT flags, UINT id, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT where, UINT flags, UINT id, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT where, UINT flags);
// The previous MF_GRAYED / MF_DISABLED (or MF_CHECKED) bits, -1 for no such item.
BOOL EnableMenuItem(HMENU menu, UINT where, UINT flags);
BOOL CheckMenuItem(HMENU menu, UINT where, UINT flags);
int GetMenuItemCount(HMENU menu);  // -1 for no menu
UINT GetMenuItemID(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT where, UINT flags);
// Copies at most size - 1 characters and a NUL; returns the characters copied (a null buffer: the length).
int GetMenuString(HMENU menu, UINT where, LPSTR buffer, int size, UINT flags);
// where MENU_NONE: no default item.
BOOL SetMenuDefaultItem(HMENU menu, UINT where, BOOL by_position);
UINT GetMenuDefaultItem(HMENU menu, BOOL by_position, UINT flags);

// ---- rectangles ----------------------------------------------------------------------------------

void SetRect(RECT* rect, int left, int top, int right, int bottom);
void SetRectEmpty(RECT* rect);
void CopyRect(RECT* dest, const RECT* src);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b);
void OffsetRect(RECT* rect, int dx, int dy);
void InflateRect(RECT* rect, int dx, int dy);

// ---- behind the surface --------------------------------------------------------------------------

namespace machine {
class Surface;
}

namespace win16 {

// Messages whose lParam was a far pointer (WM_SETTEXT, WM_GETTEXT, WM_CREATE, …) carry a
// 32-bit token for a host pointer instead; the token stays valid while the message is handled.
LPARAM pointer_param(const void* pointer);
void* param_pointer(LPARAM token);  // null for 0 or a token that names nothing

// The window's handle on the 32-bit side: the same window, but never the same number.
DWORD hwnd32_of(HWND window);          // 0 for no window
HWND hwnd_from32(DWORD window32);      // null for a value that names no live window
// The pixels of a top-level window (null for a child window or no window).
machine::Surface* surface_of(HWND window);
// Top-level windows from the top of the order down.
int top_level_windows(HWND* out, int capacity);
// Whether a message of that number for that window is posted and not yet taken.
bool message_waiting(HWND window, UINT message);

// The window that stands for the program in the task bar while it is visible; the windows it owns
// are marked so, for the desktop.
void set_application_window(HWND window);
HWND application_window();
// The program's main window, which the desktop keeps the windows owned by the application window
// with (their dialogs stand over it).
void set_main_window(HWND window);
// Marks a top-level window as the one a modal loop waits on, for the desktop to say so.
void set_modal(HWND window, bool modal);

// Makes the next n calls of SetTimer fail, as when the system has run out of timers.
void fail_next_timers(int n);
// Makes the next n calls of CreateWindow(Ex) fail, as when USER's heap is full.
void fail_next_windows(int n);
// Makes the next n top-level windows fail for want of a surface to draw on; child windows,
// which draw on their top-level window's, are not counted.
void fail_next_surfaces(int n);
// When the earliest timer falls due (clock milliseconds), or -1 when none is set.
long long next_timer_deadline();
// Timers set and not yet killed, and windows alive, for checks that nothing is left behind.
int timer_count();
int window_count();
// Cursors made with CreateCursor and not destroyed.
int cursor_count();

struct ModalOptions {
    // Windows to disable while the loop runs: none, the given owner, or every visible enabled
    // top-level window but the modal one. Those disabled are enabled again afterwards.
    enum class Disable { none, owner, all_visible } disable = Disable::none;
    HWND window{};  // the modal window itself (never disabled)
    HWND owner{};
    // Looks at each message before it is dispatched; true means it was handled (dialog keys).
    std::function<bool(MSG&)> filter;
};
// Runs a nested message loop until done() is true. Returns false when WM_QUIT ended it; the
// message is then posted again so that the loops outside end too.
bool run_modal_loop(const std::function<bool()>& done, const ModalOptions& options = {});

}  // namespace win16
