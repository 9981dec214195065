// A top-level window's pixels: 32-bit RGB in memory, with the rectangle changed since it was last presented.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace machine {

// 0x00RRGGBB. (GDI's COLORREF is 0x00BBGGRR; GDI converts at its surface.)
using Pixel = std::uint32_t;

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

class Surface {
public:
    Surface() = default;
    Surface(int width, int height, Pixel fill = 0) { resize(width, height, fill); }

    int width() const { return width_; }
    int height() const { return height_; }
    Pixel* row(int y) { return pixels_.data() + std::size_t(y) * std::size_t(width_); }
    const Pixel* row(int y) const { return pixels_.data() + std::size_t(y) * std::size_t(width_); }
    Pixel at(int x, int y) const { return row(y)[x]; }
    const std::vector<Pixel>& pixels() const { return pixels_; }

    void resize(int width, int height, Pixel fill = 0) {
        width_ = std::max(width, 0);
        height_ = std::max(height, 0);
        pixels_.assign(std::size_t(width_) * std::size_t(height_), fill);
        mark_dirty({0, 0, width_, height_});
    }

    // Drawing code reports what it touched; the core presents the union once per turn of the loop.
    void mark_dirty(Rect r) {
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        r.right = std::min(r.right, width_);
        r.bottom = std::min(r.bottom, height_);
        if (r.empty()) return;
        if (dirty_.empty()) {
            dirty_ = r;
        } else {
            dirty_ = {std::min(dirty_.left, r.left), std::min(dirty_.top, r.top),
                      std::max(dirty_.right, r.right), std::max(dirty_.bottom, r.bottom)};
        }
    }
    Rect dirty() const { return dirty_; }
    Rect take_dirty() {
        Rect r = dirty_;
        dirty_ = {};
        return r;
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
    Rect dirty_;
};

}  // namespace machine
