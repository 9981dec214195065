// TPoint and TRect, the library's names for the platform's records, and the helpers that build them.
#pragma once

#include "system/win16/WinTypes.h"

using TPoint = POINT;
using TRect = RECT;

inline TPoint Point(int x, int y) { return {Integer(x), Integer(y)}; }
inline TRect Rect(int left, int top, int right, int bottom) {
    return {Integer(left), Integer(top), Integer(right), Integer(bottom)};
}
inline TRect Bounds(int left, int top, int width, int height) {
    return Rect(left, top, left + width, top + height);
}

namespace classlib {

inline bool rect_empty(const TRect& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool rect_contains(const TRect& r, TPoint p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
inline bool rects_overlap(const TRect& a, const TRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace classlib
