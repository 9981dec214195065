// .bmp and .ico readers: every header field is checked before a byte of pixels is read.
#include "system/win16/GdiDib.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace win16::dib {
namespace {

// Little-endian reads that cannot leave the buffer: callers check ranges first, and the reads check
// again so a slip is a zero, not an overread.
struct Reader {
    Bytes b;
    // Comparing with the remaining length avoids a sum that could wrap: in 100 bytes, offset 90
    // leaves 10, so a count of 20 fails. The first test keeps the subtraction from going below
    // zero.
    bool has(std::uint64_t offset, std::uint64_t count) const {
        return offset <= b.size() && count <= b.size() - offset;
    }
    std::uint8_t u8(std::uint64_t o) const { return has(o, 1) ? b[o] : 0; }
    std::uint16_t u16(std::uint64_t o) const {
        return has(o, 2) ? std::uint16_t(b[o] | (b[o + 1] << 8)) : 0;
    }
    std::uint32_t u32(std::uint64_t o) const {
        // Each byte is widened to unsigned before the shift, since shifting a high byte by 24 as a
        // signed int would overflow.
        return has(o, 4) ? std::uint32_t(b[o]) | (std::uint32_t(b[o + 1]) << 8) |
                               (std::uint32_t(b[o + 2]) << 16) | (std::uint32_t(b[o + 3]) << 24)
                         : 0;
    }
    std::int32_t i32(std::uint64_t o) const { return std::int32_t(u32(o)); }
};

// The reason must not be empty, because Result::ok() takes an empty error for success.
Result failure(std::string why) {
    Result r;
    r.error = std::move(why);
    return r;
}

// Filled step by step by read_info, so the values may be used only after it has returned no error.
struct InfoHeader {
    std::uint32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bpp = 0;
    std::uint32_t compression = 0;
    std::uint32_t size_image = 0;
    std::uint32_t clr_used = 0;
    std::uint32_t clr_important = 0;
    std::uint32_t palette_count = 0;  // entries actually stored
};

// The header fields every DIB shares. Sizes of the BITMAPINFOHEADER family are accepted; only its
// first 40 bytes are read.
std::optional<std::string> read_info(const Reader& r, std::uint64_t at, InfoHeader& h) {
    // The size field is read first because it decides how many more bytes must be present.
    if (!r.has(at, 4)) return "truncated before the bitmap header";
    h.size = r.u32(at);
    if (h.size == 12) return "OS/2 bitmap headers are not supported";
    if (h.size != 40 && h.size != 52 && h.size != 56 && h.size != 108 && h.size != 124)
        return "bitmap header size " + std::to_string(h.size) + " is not a known header";
    // The smallest accepted size is 40, so this one check covers every read below, the last of
    // which ends at byte 40.
    if (!r.has(at, h.size)) return "truncated inside the bitmap header";
    h.width = r.i32(at + 4);
    h.height = r.i32(at + 8);
    h.planes = r.u16(at + 12);
    h.bpp = r.u16(at + 14);
    h.compression = r.u32(at + 16);
    h.size_image = r.u32(at + 20);
    h.clr_used = r.u32(at + 32);
    h.clr_important = r.u32(at + 36);
    if (h.planes != 1) return "plane count " + std::to_string(h.planes) + " is not 1";
    if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 24 && h.bpp != 32)
        return std::to_string(h.bpp) + " bits per pixel are not supported";
    if (h.compression != 0)
        return "compressed bitmaps (method " + std::to_string(h.compression) + ") are not supported";
    if (h.bpp <= 8) {
        std::uint32_t full = 1u << h.bpp;
        if (h.clr_used > full)
            return std::to_string(h.clr_used) + " colours do not fit " + std::to_string(h.bpp) + " bits per pixel";
        // Zero means a full table: 16 entries at 4 bits per pixel. A shorter table is allowed, and
        // read_rows handles indexes beyond it.
        h.palette_count = h.clr_used == 0 ? full : h.clr_used;
        if (h.clr_important > h.palette_count) return "more important colours than colours";
    } else {
        // A colour table beside direct colours is only a hint for palette devices; it is skipped.
        if (h.clr_used > 256) return "colour table of " + std::to_string(h.clr_used) + " entries";
        // The colours go unused, but their count is still needed to find where the bytes after the
        // table begin.
        h.palette_count = h.clr_used;
    }
    // Height is left to the callers: a .bmp may store it negative, while an icon stores it
    // doubled.
    if (h.width <= 0 || h.width > max_side) return "width " + std::to_string(h.width) + " out of range";
    return std::nullopt;
}

// Rows are padded to whole 4-byte units: 5 pixels at 24 bits are 120 bits, which round up to 128,
// or 16 bytes.
std::uint64_t stride_of(std::int64_t width, int bpp) { return ((std::uint64_t(width) * unsigned(bpp) + 31) / 32) * 4; }

std::vector<machine::Pixel> read_palette(const Reader& r, std::uint64_t at, std::uint32_t count) {
    std::vector<machine::Pixel> pal(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint64_t o = at + std::uint64_t(i) * 4;
        // Entries are stored blue, green, red and a fourth byte that is ignored, hence the
        // reversed offsets.
        pal[i] = (machine::Pixel(r.u8(o + 2)) << 16) | (machine::Pixel(r.u8(o + 1)) << 8) | r.u8(o);
    }
    return pal;
}

// Rows of width pixels at bits (the range is already checked), bottom-up unless top_down.
void read_rows(const Reader& r, std::uint64_t bits, const InfoHeader& h, int height, bool top_down,
               const std::vector<machine::Pixel>& palette, Image& img) {
    std::uint64_t stride = stride_of(h.width, h.bpp);
    img.pixels.assign(std::size_t(h.width) * std::size_t(height), 0);
    for (int row = 0; row < height; ++row) {
        // row counts in file order and y in image order: in a bottom-up image of height 3, the
        // first stored row lands at y 2.
        int y = top_down ? row : height - 1 - row;
        std::uint64_t at = bits + stride * std::uint64_t(row);
        machine::Pixel* out = img.pixels.data() + std::size_t(y) * std::size_t(h.width);
        for (int x = 0; x < h.width; ++x) {
            machine::Pixel p = 0;
            if (h.bpp <= 8) {
                unsigned bit = unsigned(x) * h.bpp;
                unsigned byte = r.u8(at + bit / 8);
                // The leftmost pixel sits in the highest bits. At 4 bits, x 3 starts at bit 12, so
                // it is byte 1 with shift 0, the low half.
                unsigned index = (byte >> (8 - h.bpp - bit % 8)) & ((1u << h.bpp) - 1);
                // An index past a short colour table shows black, as the device shows it.
                p = index < palette.size() ? palette[index] : 0;
            } else {
                // At 32 bits the fourth byte is stepped over here; read_icon_image looks at it
                // again as alpha.
                std::uint64_t o = at + std::uint64_t(x) * (h.bpp / 8);
                p = (machine::Pixel(r.u8(o + 2)) << 16) | (machine::Pixel(r.u8(o + 1)) << 8) | r.u8(o);
            }
            out[x] = p;
        }
    }
}

// The image a checked header describes: its colour table (up to 8 bits a pixel) and its rows.
Result decoded(const Reader& r, const InfoHeader& h, std::uint64_t palette_at, std::uint64_t bits, int height,
               bool top_down) {
    // The caller must have checked the colour table and row ranges. A slip would not be reported
    // here, as Reader turns it into zeros.
    Result res;
    Image& img = res.image;
    img.width = h.width;
    img.height = height;
    img.bits_per_pixel = h.bpp;
    if (h.bpp <= 8) img.palette = read_palette(r, palette_at, h.palette_count);
    read_rows(r, bits, h, height, top_down, img.palette, img);
    return res;
}

}  // namespace

Result read_bmp(Bytes file) {
    Reader r{file};
    if (!r.has(0, 14)) return failure("truncated before the end of the file header");
    if (r.u8(0) != 'B' || r.u8(1) != 'M') return failure("not a bitmap file (no BM signature)");
    std::uint32_t file_size = r.u32(2);
    std::uint32_t off_bits = r.u32(10);
    // A size of 0 counts as not given, and bytes after the stated size are tolerated; only a file
    // shorter than stated is refused.
    if (file_size != 0 && file_size > file.size()) return failure("file is shorter than its header says");
    if (file_size != 0 && file_size < 14 + 40) return failure("file size field too small for the headers");
    InfoHeader h;
    if (auto why = read_info(r, 14, h)) return failure(*why);
    // The range test has to precede the negation below, since the lowest 32-bit value has no
    // positive counterpart.
    if (h.height == 0 || h.height < -max_side || h.height > max_side)
        return failure("height " + std::to_string(h.height) + " out of range");
    bool top_down = h.height < 0;
    int height = top_down ? -h.height : h.height;
    std::uint64_t palette_at = 14 + std::uint64_t(h.size);
    std::uint64_t palette_end = palette_at + std::uint64_t(h.palette_count) * 4;
    if (!r.has(palette_at, palette_end - palette_at)) return failure("colour table runs past the end of the file");
    // A gap between the colour table and the pixels is allowed, an overlap is not.
    if (off_bits < palette_end) return failure("pixel data offset lies inside the headers");
    // With both sides at most 4096 this stays within 64 MiB, and the check below proves the bytes
    // exist before decoded allocates the image.
    std::uint64_t image_bytes = stride_of(h.width, h.bpp) * std::uint64_t(height);
    if (h.size_image != 0 && h.size_image < image_bytes) return failure("image size field smaller than the pixel rows");
    if (!r.has(off_bits, image_bytes)) return failure("pixel data runs past the end of the file");
    return decoded(r, h, palette_at, off_bits, height, top_down);
}

// Offsets count from the bitmap header, as there is no file header. The colour table, colour rows
// and mask rows follow it directly, each start being the end of the part before.
Result read_icon_image(Bytes dib) {
    Reader r{dib};
    // Data under four bytes reads as 0 here and goes on to fail as truncated in read_info.
    if (r.u32(0) == 0x474E5089u) return failure("PNG-compressed icon images are not supported");
    InfoHeader h;
    if (auto why = read_info(r, 0, h)) return failure(*why);
    if (h.width > 256) return failure("icon wider than 256 pixels");
    // The field covers colour and mask rows together, so 64 means an icon 32 high. Negative
    // heights are refused, which is why rows are read bottom-up throughout.
    if (h.height <= 0 || h.height % 2 != 0 || h.height > 512)
        return failure("icon height field " + std::to_string(h.height) + " is not twice a height of 1 to 256");
    int height = h.height / 2;
    std::uint64_t palette_at = h.size;
    std::uint64_t xor_at = palette_at + std::uint64_t(h.palette_count) * 4;
    std::uint64_t xor_bytes = stride_of(h.width, h.bpp) * std::uint64_t(height);
    std::uint64_t and_at = xor_at + xor_bytes;
    // The mask has its own padding at one bit per pixel: a width of 48 takes 8 bytes per row, not
    // 6.
    std::uint64_t and_stride = stride_of(h.width, 1);
    std::uint64_t and_bytes = and_stride * std::uint64_t(height);
    if (!r.has(palette_at, xor_at - palette_at)) return failure("icon colour table runs past the image");
    if (!r.has(xor_at, xor_bytes)) return failure("icon colour bits run past the image");
    if (!r.has(and_at, and_bytes)) return failure("icon mask runs past the image");
    if (h.size_image != 0 && h.size_image < xor_bytes) return failure("icon image size field smaller than its bits");
    Result res = decoded(r, h, palette_at, xor_at, height, false);
    Image& img = res.image;
    img.mask.assign(img.pixels.size(), 0);
    for (int row = 0; row < height; ++row) {
        int y = height - 1 - row;
        std::uint64_t at = and_at + and_stride * std::uint64_t(row);
        // Mask bits also run from the highest down: x 9 is bit 6 of the row's second byte.
        for (int x = 0; x < h.width; ++x)
            img.mask[std::size_t(y) * std::size_t(h.width) + std::size_t(x)] = (r.u8(at + unsigned(x) / 8) >> (7 - x % 8)) & 1;
    }
    if (h.bpp == 32) {
        // An alpha channel, where there is one, says transparent more reliably than the mask.
        bool any_alpha = false;
        // Alpha that is zero everywhere is taken as absent; otherwise such an icon would turn out
        // wholly transparent. The search stops at the first non-zero byte.
        for (int row = 0; row < height && !any_alpha; ++row)
            for (int x = 0; x < h.width && !any_alpha; ++x)
                any_alpha = r.u8(xor_at + stride_of(h.width, 32) * std::uint64_t(row) + std::uint64_t(x) * 4 + 3) != 0;
        if (any_alpha)
            for (int row = 0; row < height; ++row)
                for (int x = 0; x < h.width; ++x) {
                    int y = height - 1 - row;
                    std::uint8_t a = r.u8(xor_at + stride_of(h.width, 32) * std::uint64_t(row) + std::uint64_t(x) * 4 + 3);
                    // Alpha becomes a yes-or-no choice at the halfway point, and it can only add
                    // transparency: mask bits already set stay set. The pixel is blackened because
                    // a masked pixel of another colour would mean inversion.
                    if (a < 128) {
                        img.mask[std::size_t(y) * std::size_t(h.width) + std::size_t(x)] = 1;
                        img.pixels[std::size_t(y) * std::size_t(h.width) + std::size_t(x)] = 0;
                    }
                }
    }
    return res;
}

Result read_ico(Bytes file) {
    Reader r{file};
    if (!r.has(0, 6)) return failure("truncated before the end of the icon directory");
    if (r.u16(0) != 0) return failure("icon directory's reserved word is not 0");
    std::uint16_t type = r.u16(2);
    if (type == 2) return failure("a cursor file, not an icon");
    if (type != 1) return failure("not an icon file (type " + std::to_string(type) + ")");
    std::uint16_t count = r.u16(4);
    if (count == 0) return failure("icon directory lists no images");
    // Even 65535 entries end at byte 1048566, and checking that once covers all the directory
    // reads in the loop.
    std::uint64_t dir_end = 6 + std::uint64_t(count) * 16;
    if (!r.has(0, dir_end)) return failure("truncated inside the icon directory");

    std::optional<Result> best;
    // Every real score is positive, since sides of at most 256 keep the distance to 448 or less,
    // so the first readable image always replaces this.
    int best_score = -1;
    std::string first_error;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint64_t e = 6 + std::uint64_t(i) * 16;
        // The directory has one byte per side, so 256 is stored as 0.
        int w = r.u8(e) ? r.u8(e) : 256;
        int h = r.u8(e + 1) ? r.u8(e + 1) : 256;
        std::uint32_t bytes = r.u32(e + 8);
        std::uint32_t offset = r.u32(e + 12);
        // A directory pointing outside the file means the file is cut short or damaged: no image of
        // it is trusted. An image that is merely of a kind not read here is passed over.
        if (offset < dir_end) return failure("icon image " + std::to_string(i) + " overlaps the directory");
        if (!r.has(offset, bytes)) return failure("icon image " + std::to_string(i) + " lies outside the file");
        // The reader gets just this entry's bytes, so an image cannot run on into its neighbour.
        Result one = read_icon_image(file.subspan(offset, bytes));
        if (one.ok() && (one.image.width != w || one.image.height != h))
            one = failure("icon image " + std::to_string(i) + " is not the size its directory entry gives");
        if (!one.ok()) {
            // Kept for the case where no image is usable; one good image makes it irrelevant.
            if (first_error.empty()) first_error = one.error;
            continue;
        }
        // Nearest to 32 x 32 first, then 16 colours, then depth.
        int distance = std::abs(one.image.width - 32) + std::abs(one.image.height - 32);
        int bpp = one.image.bits_per_pixel;
        // The factor 64 exceeds the largest depth term, 40, so size decides first. At 32 x 32, 4
        // bits score 38440 and 32 bits 38432, while 33 x 32 at 32 bits gets 38368.
        int score = (600 - distance) * 64 + (bpp == 4 ? 40 : bpp);
        // On equal scores the earlier directory entry stays.
        if (score > best_score) {
            best_score = score;
            best = std::move(one);
        }
    }
    // The directory has at least one entry, so without a best image first_error has been set and
    // the result reads as a failure.
    if (!best) return failure(first_error);
    return std::move(*best);
}

}  // namespace win16::dib
