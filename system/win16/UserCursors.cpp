// Cursors: the system's shapes, monochrome ones the program makes, and the one shown.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "system/win16/UserIcons.h"
#include "system/win16/UserState.h"

namespace win16 {
namespace {

// Hands out cursor handles and tracks the one shown. A system cursor's handle is its own resource
// id, with no table entry, while a made cursor is a table entry keyed by a handle from first_made
// to last_made. The standard ids start at 0x7F00, just above that range, so the two kinds cannot
// collide.
constexpr WORD system_cursors[] = {IDC_ARROW,    IDC_IBEAM,    IDC_WAIT,     IDC_CROSS,  IDC_UPARROW, IDC_SIZE,
                                   IDC_ICON,     IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS};
constexpr Word first_made = 0x0100, last_made = 0x7EFF;

bool is_system_cursor(Word h) { return std::find(std::begin(system_cursors), std::end(system_cursors), h) != std::end(system_cursors); }

}  // namespace

int cursor_count() { return int(user().cursors.size()); }

}  // namespace win16

using namespace win16;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (instance != HINSTANCE{} || !IS_INTRESOURCE(name)) return HCURSOR{};
    const Word id = Word(reinterpret_cast<std::uintptr_t>(name));
    return is_system_cursor(id) ? HCURSOR(id) : HCURSOR{};
}

HCURSOR CreateCursor(HINSTANCE, int x_hot, int y_hot, int width, int height, const void* and_bits,
                     const void* xor_bits) {
    auto& s = user();
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || !and_bits || !xor_bits) return HCURSOR{};
    if (x_hot < 0 || y_hot < 0 || x_hot >= width || y_hot >= height) return HCURSOR{};
    // The range holds 0x7E00 handles; refusing when all are taken guarantees that the search below
    // ends.
    if (s.cursors.size() > std::size_t(last_made - first_made)) return HCURSOR{};
    while (s.cursors.count(s.next_cursor)) s.next_cursor = s.next_cursor >= last_made ? first_made : Word(s.next_cursor + 1);
    const Word h = s.next_cursor;
    s.next_cursor = h >= last_made ? first_made : Word(h + 1);
    // Mask rows are padded to 16 bits: a width of 17 takes 4 bytes a row, so 10 rows need 40 bytes
    // in each mask.
    const std::size_t row = std::size_t((width + 15) / 16) * 2, bytes = row * std::size_t(height);
    CursorShape shape{x_hot, y_hot, width, height, {}, {}};
    const auto* a = static_cast<const std::uint8_t*>(and_bits);
    const auto* x = static_cast<const std::uint8_t*>(xor_bits);
    // Both masks are copied, so the caller may free its buffers afterwards.
    shape.and_mask.assign(a, a + bytes);
    shape.xor_mask.assign(x, x + bytes);
    s.cursors.emplace(h, std::move(shape));
    return HCURSOR(h);
}

BOOL DestroyCursor(HCURSOR cursor) {
    auto& s = user();
    const Word h = Word(cursor);
    if (is_system_cursor(h)) return TRUE;
    if (s.cursors.erase(h) == 0) return FALSE;
    // The pointer cannot go on showing a shape that is gone.
    if (s.shown_cursor == cursor) s.shown_cursor = HCURSOR(IDC_ARROW);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    auto& s = user();
    const Word h = Word(cursor);
    // An unknown handle changes nothing and returns the cursor still shown; null is accepted and
    // stored.
    if (h != 0 && !is_system_cursor(h) && !s.cursors.count(h)) return s.shown_cursor;
    return std::exchange(s.shown_cursor, cursor);
}

HCURSOR GetCursor() { return user().shown_cursor; }
