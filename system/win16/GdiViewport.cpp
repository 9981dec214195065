// GDI's viewport origin, which lets a windowless control draw in its own coordinates on its parent's DC.
#include "system/win16/GdiState.h"

namespace {

DWORD packed(POINT p) { return DWORD(MAKELONG(Word(p.x), Word(p.y))); }

}  // namespace

DWORD SetViewportOrg(HDC dc, int x, int y) {
    win16::gdi::Dc* d = win16::gdi::dc(dc);
    if (!d) return 0;
    POINT old = d->state.viewport;
    d->state.viewport = {Integer(x), Integer(y)};
    return packed(old);
}

DWORD OffsetViewportOrg(HDC dc, int dx, int dy) {
    win16::gdi::Dc* d = win16::gdi::dc(dc);
    if (!d) return 0;
    POINT old = d->state.viewport;
    return SetViewportOrg(dc, old.x + dx, old.y + dy);
}

DWORD GetViewportOrg(HDC dc) {
    win16::gdi::Dc* d = win16::gdi::dc(dc);
    return d ? packed(d->state.viewport) : 0;
}
