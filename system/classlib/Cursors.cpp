// The library's cursor numbers as USER's cursors: the system's shapes, the drag shapes the library draws itself, and their names as forms store them.
#include <array>
#include <cstdint>
#include <cstdlib>

#include "system/classlib/ClassRegistry.h"
#include "system/classlib/Controls.h"
#include "system/win16/UserIcons.h"
#include "system/win16/Reset.h"
#include "system/win16/User.h"

namespace classlib {
namespace {

constexpr int side = 32, row_bytes = side / 8;

// A 32 × 32 monochrome picture: each pixel transparent, black or white.
struct Shape {
    std::array<std::uint8_t, row_bytes * side> and_mask{}, xor_mask{};
    Shape() { and_mask.fill(0xFF); }
    void put(int x, int y, bool white) {
        if (x < 0 || y < 0 || x >= side || y >= side) return;
        const std::size_t i = std::size_t(y * row_bytes + x / 8);
        const auto bit = std::uint8_t(0x80 >> (x % 8));
        and_mask[i] &= std::uint8_t(~bit);
        if (white) xor_mask[i] |= bit;
        else xor_mask[i] &= std::uint8_t(~bit);
    }
    // A white box with a black edge.
    void box(int left, int top, int right, int bottom) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) put(x, y, !(x == left || x == right || y == top || y == bottom));
    }
};

// The pointer's arrow, tip at (0, 0): a white wedge with a black edge.
void arrow(Shape& s) {
    for (int y = 0; y < 17; ++y) {
        const int width = y < 12 ? y : 12 - (y - 11) * 2;
        for (int x = 0; x <= width; ++x) s.put(x, y, !(x == 0 || x == width || y == 16));
    }
}

Shape drag_shape(bool several) {
    Shape s;
    arrow(s);
    if (several) s.box(15, 17, 26, 25);
    s.box(12, 20, 23, 28);
    return s;
}

// A black ring with a bar across it: nothing may be dropped here. Hot spot in the middle.
Shape no_drop_shape() {
    Shape s;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int dx = x - 15, dy = y - 15, r2 = dx * dx + dy * dy;
            const bool ring = r2 <= 12 * 12 && r2 >= 9 * 9;
            const bool bar = r2 < 9 * 9 && std::abs(dx - dy) <= 2;
            if (ring || bar) s.put(x, y, false);
        }
    return s;
}

struct LibraryCursors {
    HCURSOR drag{}, no_drop{}, multi_drag{};
};
LibraryCursors g_cursors;
// USER's reset takes the cursors made; they are made again when next asked for.
win16::ResetHook reset_cursors([] { g_cursors = {}; });

HCURSOR made(HCURSOR& slot, const Shape& shape, int x_hot, int y_hot) {
    if (slot == HCURSOR{})
        slot = CreateCursor(HINSTANCE{}, x_hot, y_hot, side, side, shape.and_mask.data(), shape.xor_mask.data());
    return slot;
}

HCURSOR system_cursor(WORD id) { return LoadCursor(HINSTANCE{}, MAKEINTRESOURCE(id)); }

}  // namespace

HCURSOR cursor_handle(TCursor cursor) {
    switch (cursor) {
        case crNone: return HCURSOR{};
        case crCross: return system_cursor(IDC_CROSS);
        case crIBeam: return system_cursor(IDC_IBEAM);
        case crSize: return system_cursor(IDC_SIZE);
        case crSizeNESW: return system_cursor(IDC_SIZENESW);
        case crSizeNS:
        case crVSplit: return system_cursor(IDC_SIZENS);
        case crSizeNWSE: return system_cursor(IDC_SIZENWSE);
        case crSizeWE:
        case crHSplit: return system_cursor(IDC_SIZEWE);
        case crUpArrow: return system_cursor(IDC_UPARROW);
        case crHourGlass: return system_cursor(IDC_WAIT);
        case crDrag: return made(g_cursors.drag, drag_shape(false), 0, 0);
        case crNoDrop: return made(g_cursors.no_drop, no_drop_shape(), 15, 15);
        case crMultiDrag: return made(g_cursors.multi_drag, drag_shape(true), 0, 0);
        default: return system_cursor(IDC_ARROW);
    }
}

// The cursor constants by name, as forms store them.
const NameTable& cursor_names() {
    static const NameTable& table = register_names(
        "TCursor", NameTable::Kind::constants,
        {{"crDefault", crDefault}, {"crNone", crNone}, {"crArrow", crArrow}, {"crCross", crCross},
         {"crIBeam", crIBeam}, {"crSize", crSize}, {"crSizeNESW", crSizeNESW}, {"crSizeNS", crSizeNS},
         {"crSizeNWSE", crSizeNWSE}, {"crSizeWE", crSizeWE}, {"crUpArrow", crUpArrow},
         {"crHourGlass", crHourGlass}, {"crDrag", crDrag}, {"crNoDrop", crNoDrop}, {"crHSplit", crHSplit},
         {"crVSplit", crVSplit}, {"crMultiDrag", crMultiDrag}});
    return table;
}

}  // namespace classlib
