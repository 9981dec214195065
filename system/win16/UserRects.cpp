// USER's rectangle arithmetic.
#include "system/win16/UserState.h"

using namespace win16;

// Does rectangle arithmetic on the caller's structures, treats null pointers as nothing to do or
// FALSE, and shares its emptiness, overlap and union rules with painting.
void SetRect(RECT* r, int left, int top, int right, int bottom) {
    if (r) *r = {Integer(left), Integer(top), Integer(right), Integer(bottom)};
}

void SetRectEmpty(RECT* r) {
    if (r) *r = {};
}

void CopyRect(RECT* dest, const RECT* src) {
    if (dest && src) *dest = *src;
}

BOOL IsRectEmpty(const RECT* r) { return !r || rect_empty(*r) ? TRUE : FALSE; }

BOOL PtInRect(const RECT* r, POINT p) {
    // The right and bottom edges are outside: 0,0,10,10 holds 9,9 but not 10,10.
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom ? TRUE : FALSE;
}

BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && *a == *b ? TRUE : FALSE; }

BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    *dest = intersect(*a, *b);
    return rect_empty(*dest) ? FALSE : TRUE;
}

BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
    // An empty input is ignored, so the result is the other rectangle.
    if (!dest || !a || !b) return FALSE;
    *dest = bounding(*a, *b);
    return rect_empty(*dest) ? FALSE : TRUE;
}

void OffsetRect(RECT* r, int dx, int dy) {
    if (!r) return;
    *r = {Integer(r->left + dx), Integer(r->top + dy), Integer(r->right + dx), Integer(r->bottom + dy)};
}

// Negative amounts shrink: 0,0,10,10 by -2 gives 2,2,8,8, and by -6 gives 6,6,4,4, which counts as
// empty.
void InflateRect(RECT* r, int dx, int dy) {
    if (!r) return;
    *r = {Integer(r->left - dx), Integer(r->top - dy), Integer(r->right + dx), Integer(r->bottom + dy)};
}
