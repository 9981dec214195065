// A top-level window's pixels: 32-bit RGB in memory, with the rectangle changed since it was last presented.
#pragma once

#include <algorithm>
#include <cstddef>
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
        released_ = false;
        width_ = std::max(width, 0);
        height_ = std::max(height, 0);
        pixels_.assign(std::size_t(width_) * std::size_t(height_), fill);
        mark_dirty({0, 0, width_, height_});
    }

    // Gives the pixels back while nobody can see them: the surface is then 0 x 0, so nothing is
    // drawn on it or read from it, until resize() makes it again.
    void release() {
        given_back() += pixels_.capacity() * sizeof(Pixel);
        std::vector<Pixel>().swap(pixels_);
        width_ = height_ = 0;
        dirty_ = {};
        released_ = true;
    }
    bool released() const { return released_; }
    // Other pixels let go while nobody sees them (a picture put to sleep) are counted here too.
    static void note_given_back(std::size_t bytes) { given_back() += bytes; }
    // Bytes of pixels released since the last call: the heap has pages to hand back.
    static std::size_t take_given_back() {
        std::size_t n = given_back();
        given_back() = 0;
        return n;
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
    static std::size_t& given_back() {
        static std::size_t bytes = 0;
        return bytes;
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
    Rect dirty_;
    bool released_ = false;
};

}  // namespace machine
