// The icon table, DrawIcon, and loading of icon and bitmap resources.
#include "system/win16/UserIcons.h"

#include "system/win16/GdiState.h"
#include "system/win16/Reset.h"
#include "system/win16/KernelResources.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>
#include <unordered_map>

namespace win16 {
namespace {

// Keeps icons in one table, as a colour and a mask value for each pixel, and draws them by
// combining both with the screen. Icons built from bits or from a resource pass through
// create_icon, which checks their sizes, and add, which gives out the handle and serial; copies go
// straight to add. Icons loaded by name are shared, so a later load returns the same handle.
// Bitmaps take a separate path, from the BMP reader to a GDI bitmap, and leave the table alone.
constexpr Word first_icon = 0x4000;
constexpr Word last_icon = 0x7FF0;

struct Icon {
    int width = 0;
    int height = 0;
    std::vector<machine::Pixel> colour;
    std::vector<std::uint8_t> mask;  // 1: the screen shows through (or is inverted)
    // Set for icons loaded by name; DestroyIcon then leaves them in place.
    bool shared = false;
    // Never the same for two icons of one run: a handle used again names another picture.
    std::uint32_t serial = 0;
};

// Resource names compare as USER compares them, without case, and without a copy of the name
// asked for at every look-up (the program asks for its tray image at every check).
struct NoCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        // ASCII only, as the "C" locale's toupper folds.
        auto up = [](char c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); };
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [&](char x, char y) { return up(x) < up(y); });
    }
};

struct IconTable {
    std::unordered_map<Word, Icon> icons;
    std::map<std::string, Word, NoCase> by_resource;  // name to shared handle
    Word next = first_icon;
    std::uint32_t next_serial = 1;
};

IconTable table;

// Replacing the whole table also restarts handles and serials, so a serial is unique only between
// resets.
const ResetHook reset_icons{[] { table = IconTable{}; }};

// Handles advance round the range rather than reusing the lowest free one, so a destroyed icon's
// handle is not given out again at once.
HICON add(Icon icon) {
    for (;;) {
        Word h = table.next;
        table.next = h >= last_icon ? first_icon : Word(h + 1);
        if (!table.icons.count(h)) {
            icon.serial = table.next_serial++;
            // Zero is skipped on wrap-around because icon_serial returns it for a handle that
            // names no icon.
            if (table.next_serial == 0) table.next_serial = 1;
            table.icons[h] = std::move(icon);
            return HICON(h);
        }
    }
}

Icon* find(HICON h) {
    auto it = table.icons.find(Word(h));
    return it == table.icons.end() ? nullptr : &it->second;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

int icon_count() { return int(table.icons.size()); }
bool is_icon(HICON icon) { return find(icon) != nullptr; }

std::uint32_t icon_serial(HICON icon) {
    const Icon* i = find(icon);
    return i ? i->serial : 0;
}

// Compares contents, not handles or serials, so an icon and its copy match. A missing icon matches
// nothing, not even itself.
bool same_icon_picture(HICON a, HICON b) {
    const Icon* x = find(a);
    const Icon* y = find(b);
    return x && y && x->width == y->width && x->height == y->height && x->colour == y->colour && x->mask == y->mask;
}

HICON create_icon(const dib::Image& image) {
    // Later loops index mask and colour with the same i, so both must hold exactly width times
    // height entries.
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != std::size_t(image.width) * std::size_t(image.height) ||
        image.mask.size() != image.pixels.size())
        return HICON{};
    Icon icon;
    icon.width = image.width;
    icon.height = image.height;
    icon.colour = image.pixels;
    icon.mask = image.mask;
    return add(std::move(icon));
}

IconImage icon_image(HICON h) {
    IconImage out;
    Icon* icon = find(h);
    if (!icon) return out;
    out.width = icon->width;
    out.height = icon->height;
    out.argb.resize(icon->colour.size());
    for (std::size_t i = 0; i < icon->colour.size(); ++i) {
        // Only a masked pixel with colour 0 becomes transparent. One that would invert the screen
        // has no ARGB equivalent and turns opaque: 0xFFFFFF with mask 1 gives 0xFFFFFFFF.
        bool clear = icon->mask[i] && icon->colour[i] == 0;
        out.argb[i] = clear ? 0u : (0xFF000000u | icon->colour[i]);
    }
    return out;
}

HBITMAP bitmap_from_bmp(dib::Bytes file, HPALETTE* palette, std::string* error) {
    // Cleared first, so the caller sees null both on failure and for an image without a palette.
    if (palette) *palette = HPALETTE{};
    dib::Result r = dib::read_bmp(file);
    if (!r.ok()) {
        if (error) *error = r.error;
        return HBITMAP{};
    }
    HBITMAP bmp = create_bitmap(r.image.width, r.image.height, r.image.pixels.data());
    if (palette && !r.image.palette.empty()) {
        LOGPALETTE lp;
        lp.palNumEntries = WORD(std::min<std::size_t>(r.image.palette.size(), 256));
        for (WORD i = 0; i < lp.palNumEntries; ++i) {
            machine::Pixel p = r.image.palette[i];
            // Splits 0xRRGGBB into red, green and blue: 0xFF8000 becomes 255, 128, 0.
            lp.palPalEntry[i] = {BYTE(p >> 16), BYTE(p >> 8), BYTE(p), 0};
        }
        *palette = CreatePalette(&lp);
    }
    return bmp;
}

}  // namespace win16

using namespace win16;

HICON CreateIcon(HINSTANCE, int width, int height, BYTE planes, BYTE bits_pixel, const void* and_bits,
                 const void* xor_bits) {
    unsigned depth = unsigned(planes) * bits_pixel;
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || !and_bits || !xor_bits) return HICON{};
    if (depth != 1 && depth != 24 && depth != 32) return HICON{};
    const auto* a = static_cast<const BYTE*>(and_bits);
    const auto* c = static_cast<const BYTE*>(xor_bits);
    std::size_t and_stride = ((std::size_t(width) + 15) / 16) * 2;
    // Rows are padded to 16 bits: 20 pixels at 24 bits are 480 bits, so 60 bytes, while the mask
    // row takes 4.
    std::size_t xor_stride = ((std::size_t(width) * depth + 15) / 16) * 2;
    dib::Image img;
    img.width = width;
    img.height = height;
    img.bits_per_pixel = int(depth);
    img.pixels.resize(std::size_t(width) * std::size_t(height));
    img.mask.resize(img.pixels.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            img.mask[i] = (a[and_stride * std::size_t(y) + std::size_t(x) / 8] >> (7 - x % 8)) & 1;
            const BYTE* row = c + xor_stride * std::size_t(y);
            if (depth == 1) {
                img.pixels[i] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0;
            } else {
                const BYTE* q = row + std::size_t(x) * (depth / 8);
                // Bytes are stored blue, green, red; at 32 bits the fourth is ignored.
                img.pixels[i] = (machine::Pixel(q[2]) << 16) | (machine::Pixel(q[1]) << 8) | q[0];
            }
        }
    return create_icon(img);
}

HICON CopyIcon(HINSTANCE, HICON h) {
    Icon* icon = find(h);
    if (!icon) return HICON{};
    Icon copy = *icon;
    // The copy belongs to the caller, so DestroyIcon really removes it even when the source was
    // shared.
    copy.shared = false;
    return add(std::move(copy));
}

BOOL DestroyIcon(HICON h) {
    Icon* icon = find(h);
    if (!icon) return FALSE;
    // A shared icon stays because by_resource still hands out its handle; the call succeeds all
    // the same.
    if (!icon->shared) table.icons.erase(Word(h));
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON h) {
    gdi::Dc* d = gdi::dc(hdc);
    Icon* icon = find(h);
    if (!d || !icon) return FALSE;
    gdi::Target t(*d);
    if (!t.valid()) return TRUE;
    for (int iy = 0; iy < icon->height; ++iy)
        for (int ix = 0; ix < icon->width; ++ix) {
            int dx = x + ix + t.origin_x(), dy = y + iy + t.origin_y();
            if (!t.inside(dx, dy)) continue;
            std::size_t i = std::size_t(iy) * std::size_t(icon->width) + std::size_t(ix);
            // Mask 0 replaces the screen with the colour. Mask 1 XORs them: colour 0 leaves the
            // screen as it is, and 0xFFFFFF turns 0x123456 into 0xEDCBA9.
            machine::Pixel screen = icon->mask[i] ? t.get(dx, dy) : 0;
            t.put(dx, dy, screen ^ icon->colour[i]);
        }
    return TRUE;
}

HICON LoadIcon(HINSTANCE, LPCSTR name) {
    if (!name || IS_INTRESOURCE(name)) return HICON{};
    const std::string_view key(name);
    // The handle is checked too, so a name whose icon has gone is loaded afresh and its entry
    // overwritten below.
    if (auto it = table.by_resource.find(key); it != table.by_resource.end() && find(HICON(it->second)))
        return HICON(it->second);
    const Resource* res = find_resource(name, ".ico");
    if (!res) return HICON{};
    dib::Result r = dib::read_ico(res->bytes);
    if (!r.ok()) return HICON{};
    HICON h = create_icon(r.image);
    if (h == HICON{}) return h;
    find(h)->shared = true;
    table.by_resource.insert_or_assign(upper(key), Word(h));
    return h;
}

// Unlike LoadIcon, nothing is remembered by name: each call decodes the resource again, and its
// palette and any error text are dropped.
HBITMAP LoadBitmap(HINSTANCE, LPCSTR name) {
    if (!name || IS_INTRESOURCE(name)) return HBITMAP{};
    const Resource* res = find_resource(name, ".bmp");
    if (!res) return HBITMAP{};
    return bitmap_from_bmp(res->bytes);
}
