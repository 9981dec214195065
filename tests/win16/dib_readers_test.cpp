// The .bmp and .ico readers on valid files of every depth and on files damaged in every way.
#include "system/win16/GdiDib.h"

#include <gtest/gtest.h>

#include <ostream>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace win16::dib;
using Buf = std::vector<std::uint8_t>;

// Stores v low byte first over two bytes that must already exist, since nothing here grows the
// buffer. 0x4142 at offset 0 becomes 42 41, the letters "BA", which is how the signature case
// below spoils "BM".
void put16(Buf& b, std::size_t at, std::uint32_t v) {
    b[at] = std::uint8_t(v), b[at + 1] = std::uint8_t(v >> 8);
}
// Low byte first again, over four existing bytes. Signed values come in through a cast, so -5 is
// stored as FB FF FF FF.
void put32(Buf& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// The colour of palette entry i, and the index the test pictures put at (x, y).
machine::Pixel entry(unsigned i) { return machine::Pixel(0x010203u * (i + 1)) & 0xFFFFFF; }
// The mask keeps the index inside the palette of that depth. Both factors are odd, so pixels side
// by side or one above the other differ even at 1 bit, where the picture is a checkerboard.
unsigned index_at(int x, int y, int bpp) { return unsigned(x * 3 + y * 5) & ((1u << bpp) - 1); }
// Red follows x, green follows y and blue mixes both, so a swapped channel or a shifted row shows
// up. Pixel (2, 1) is 0x122133. At the sizes used here no channel carries into the next.
machine::Pixel direct_at(int x, int y) { return machine::Pixel(0x00102030u + unsigned(x) * 0x10000u + unsigned(y) * 0x100u + unsigned(x ^ y)); }
machine::Pixel want_at(int x, int y, int bpp) { return bpp <= 8 ? entry(index_at(x, y, bpp)) : direct_at(x, y); }

// A BITMAPINFOHEADER, colour table and rows (bottom-up unless top_down), as a writer lays them out.
Buf dib_body(int w, int h, int bpp, bool top_down, int stored_height, bool with_mask) {
    // What is not written below stays zero: compression at 16, image size at 20 and the colour
    // counts at 32 and 36. The damage table reaches the same fields 14 bytes further on, behind
    // the file header.
    Buf b(40, 0);
    put32(b, 0, 40);
    put32(b, 4, std::uint32_t(w));
    // The stored height is separate from the number of rows written: a top-down picture stores -h
    // and an icon stores 2 * h for its colour rows plus mask.
    put32(b, 8, std::uint32_t(stored_height));
    put16(b, 12, 1);
    put16(b, 14, std::uint32_t(bpp));
    unsigned colours = bpp <= 8 ? 1u << bpp : 0;
    for (unsigned i = 0; i < colours; ++i) {
        machine::Pixel p = entry(i);
        // Palette entries lie as blue, green, red, zero, so entry 0, 0x010203, is written 03 02 01
        // 00.
        b.push_back(std::uint8_t(p)), b.push_back(std::uint8_t(p >> 8)), b.push_back(std::uint8_t(p >> 16)), b.push_back(0);
    }
    // Rows are padded to whole 32-bit words. Width 13 at 4 bits is 52 bits, which rounds up to 2
    // words or 8 bytes; at 24 bits it is 312 bits, or 40 bytes.
    std::size_t stride = ((std::size_t(w) * std::size_t(bpp) + 31) / 32) * 4;
    for (int row = 0; row < h; ++row) {
        // In a bottom-up file the first stored row is the lowest one of the picture, y = h - 1.
        int y = top_down ? row : h - 1 - row;
        Buf line(stride, 0);
        for (int x = 0; x < w; ++x) {
            if (bpp <= 8) {
                unsigned bit = unsigned(x * bpp);
                // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 0 shifts
                // by 4 and x = 1 by 0. The OR is needed because several pixels share a byte.
                line[bit / 8] |= std::uint8_t(index_at(x, y, bpp) << (8 - bpp - bit % 8));
            } else {
                machine::Pixel p = direct_at(x, y);
                // At 32 bits the step is 4 bytes and the fourth stays zero.
                std::size_t o = std::size_t(x) * std::size_t(bpp / 8);
                line[o] = std::uint8_t(p), line[o + 1] = std::uint8_t(p >> 8), line[o + 2] = std::uint8_t(p >> 16);
            }
        }
        b.insert(b.end(), line.begin(), line.end());
    }
    if (with_mask) {
        // The mask has one bit per pixel whatever the colour depth, with its own padding: 16
        // pixels need 2 bytes and take 4. Its rows run bottom-up even if the colour rows do not.
        std::size_t mstride = ((std::size_t(w) + 31) / 32) * 4;
        for (int row = 0; row < h; ++row) {
            int y = h - 1 - row;
            Buf line(mstride, 0);
            for (int x = 0; x < w; ++x)
                if ((x + y) % 3 == 0) line[std::size_t(x) / 8] |= std::uint8_t(0x80 >> (x % 8));
            b.insert(b.end(), line.begin(), line.end());
        }
    }
    return b;
}

Buf bmp_file(int w, int h, int bpp, bool top_down = false) {
    Buf body = dib_body(w, h, bpp, top_down, top_down ? -h : h, false);
    Buf f(14, 0);
    f[0] = 'B', f[1] = 'M';
    unsigned colours = bpp <= 8 ? 1u << bpp : 0;
    put32(f, 2, std::uint32_t(14 + body.size()));
    // Pixels start after both headers and the palette, at 14 + 40 + 64 = 118 for 4 bits and at 54
    // when there is no palette.
    put32(f, 10, 14 + 40 + colours * 4);
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

struct IcoEntry {
    int w, h, bpp;
};

// The whole directory is reserved first and the images are appended behind it, so each entry can
// be filled in as soon as its image is built.
Buf ico_file(const std::vector<IcoEntry>& entries) {
    Buf f(6 + 16 * entries.size(), 0);
    put16(f, 2, 1);
    put16(f, 4, std::uint32_t(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const IcoEntry& e = entries[i];
        Buf body = dib_body(e.w, e.h, e.bpp, false, 2 * e.h, true);
        std::size_t d = 6 + 16 * i;
        f[d] = std::uint8_t(e.w), f[d + 1] = std::uint8_t(e.h);
        // Four-bit entries alone carry a colour count here; the depth of every entry is in the
        // word at d + 6.
        f[d + 2] = std::uint8_t(e.bpp == 4 ? 16 : 0);
        put16(f, d + 4, 1);
        put16(f, d + 6, std::uint32_t(e.bpp));
        put32(f, d + 8, std::uint32_t(body.size()));
        // The offset has to be taken before the insert, while the end of the file is still the
        // start of this image. With one entry that is 22.
        put32(f, d + 12, std::uint32_t(f.size()));
        f.insert(f.end(), body.begin(), body.end());
    }
    return f;
}

// The size checks are assertions because the loop must not index an image of another size. A
// failed assertion leaves this helper, and the calling test carries on.
void expect_picture(const Result& r, int w, int h, int bpp) {
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.image.width, w);
    ASSERT_EQ(r.image.height, h);
    EXPECT_EQ(r.image.bits_per_pixel, bpp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(r.image.at(x, y), want_at(x, y, bpp)) << "bpp " << bpp << " at " << x << "," << y;
}

struct Depth {
    int bpp;
    bool top_down;
    friend void PrintTo(const Depth& c, std::ostream* os) { *os << c.bpp << " bits" << (c.top_down ? ", top down" : ""); }
};

class ValidBmp : public ::testing::TestWithParam<Depth> {};

TEST_P(ValidBmp, DecodesEveryPixelInPlace) {
    const Depth d = GetParam();
    Buf f = bmp_file(13, 5, d.bpp, d.top_down);  // an odd width exercises row padding
    expect_picture(read_bmp(f), 13, 5, d.bpp);
}

// Top-down order is tried once with a palette and once with direct colours.
INSTANTIATE_TEST_SUITE_P(Depths, ValidBmp,
                         ::testing::Values(Depth{1, false}, Depth{4, false}, Depth{8, false}, Depth{24, false},
                                           Depth{32, false}, Depth{4, true}, Depth{24, true}));

// One overwritten field: at counts from the start of the file, so the info header begins at 14,
// and bytes is 2 or 4. error_part is a piece of text the refusal must contain.
struct Damage {
    const char* what;
    std::size_t at;
    int bytes;
    std::uint32_t value;
    const char* error_part;
    friend void PrintTo(const Damage& c, std::ostream* os) { *os << c.what; }
};

class DamagedBmp : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedBmp, IsRefusedWithAReason) {
    const Damage d = GetParam();
    // Every case starts from the same valid file of 118 + 16 = 134 bytes and changes one field, so
    // the reason given must belong to that field.
    Buf f = bmp_file(8, 4, 4);
    if (d.bytes == 2) put16(f, d.at, d.value);
    else put32(f, d.at, d.value);
    Result r = read_bmp(f);
    ASSERT_FALSE(r.ok()) << d.what;
    EXPECT_NE(r.error.find(d.error_part), std::string::npos) << d.what << ": " << r.error;
}

// Values are raw unsigned bits: 0xFFFFFFFF as a width reads as -1, and 0x80000000 as a height has
// no positive counterpart in 32 signed bits.
INSTANTIATE_TEST_SUITE_P(
    Fields, DamagedBmp,
    ::testing::Values(Damage{"signature", 0, 2, 0x4142, "signature"},
                      Damage{"file size beyond the file", 2, 4, 100000, "shorter"},
                      Damage{"pixel offset in the headers", 10, 4, 20, "inside the headers"},
                      Damage{"pixel offset beyond the file", 10, 4, 0xFFFFFFF0u, "past the end"},
                      Damage{"core header", 14, 4, 12, "OS/2"},
                      Damage{"odd header size", 14, 4, 41, "header size"},
                      Damage{"huge header size", 14, 4, 0xFFFFFFFFu, "header size"},
                      Damage{"zero width", 18, 4, 0, "width"},
                      Damage{"negative width", 18, 4, 0xFFFFFFFFu, "width"},
                      Damage{"width above 4096", 18, 4, 4097, "width"},
                      Damage{"zero height", 22, 4, 0, "height"},
                      Damage{"most negative height", 22, 4, 0x80000000u, "height"},
                      Damage{"height above 4096", 22, 4, 5000, "height"},
                      Damage{"two planes", 26, 2, 2, "plane"},
                      Damage{"16 bits", 28, 2, 16, "bits per pixel"},
                      Damage{"RLE", 30, 4, 2, "compressed"},
                      Damage{"bit fields", 30, 4, 3, "compressed"},
                      Damage{"image size too small", 34, 4, 3, "image size"},
                      Damage{"more colours than 4 bits hold", 46, 4, 17, "colours"},
                      Damage{"more important colours than colours", 50, 4, 99, "important"}));

TEST(DibReaders, IcoTakesThe32By32SixteenColourImageAndItsMask) {
    // The wanted image is neither first, last, deepest nor largest, so a simpler choice by any of
    // these would fail.
    Buf f = ico_file({{16, 16, 8}, {32, 32, 24}, {32, 32, 4}, {48, 48, 4}});
    Result r = read_ico(f);
    expect_picture(r, 32, 32, 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(r.image.transparent(x, y), (x + y) % 3 == 0) << x << "," << y;
    // Without a 16-colour one, the deepest 32 x 32 image.
    expect_picture(read_ico(ico_file({{32, 32, 1}, {32, 32, 8}, {16, 16, 4}})), 32, 32, 8);
}

TEST(DibReaders, IcoRefusesCursorsPngImagesAndEntriesOutsideTheFile) {
    Buf f = ico_file({{32, 32, 4}});
    Buf cursor = f;
    put16(cursor, 2, 2);
    EXPECT_NE(read_ico(cursor).error.find("cursor"), std::string::npos);
    Buf png = f;
    // In file order these bytes are 89 50 4E 47, the start of a PNG, placed where the info
    // header's size would be.
    put32(png, 22, 0x474E5089u);
    EXPECT_NE(read_ico(png).error.find("PNG"), std::string::npos);
    Buf outside = f;
    // The image is 744 bytes long, so offset plus length wraps in 32 bits to 488, which would seem
    // to lie inside this 766-byte file.
    put32(outside, 18, 0xFFFFFF00u);
    EXPECT_NE(read_ico(outside).error.find("outside"), std::string::npos);
    Buf wrong_size = f;
    // Byte 6 is the width in the directory, which now says 16 while the image's own header still
    // says 32.
    wrong_size[6] = 16;
    EXPECT_NE(read_ico(wrong_size).error.find("size"), std::string::npos);
    Buf odd_height = f;
    // An odd stored height cannot be colour rows plus an equally high mask.
    put32(odd_height, 22 + 8, 63);
    EXPECT_NE(read_ico(odd_height).error.find("twice"), std::string::npos);
    Buf none = f;
    put16(none, 4, 0);
    EXPECT_FALSE(read_ico(none).ok());
}

// Every truncation fails cleanly, and every single-bit change of the headers either reads or fails
// with a reason, never reading outside the buffer (the sanitizer build checks that part).
void soak(const Buf& valid, Result (*reader)(Bytes), std::size_t header_bytes) {
    // The loop begins with an empty buffer and stops one byte short of the full file. Each cut is
    // a vector of its own, so reading past the cut leaves that vector's contents.
    for (std::size_t n = 0; n < valid.size(); ++n) {
        Buf cut(valid.begin(), valid.begin() + std::ptrdiff_t(n));
        Result r = reader(cut);
        ASSERT_FALSE(r.ok()) << "a file cut to " << n << " bytes was read";
        ASSERT_FALSE(r.error.empty());
    }
    // The minimum keeps small files in range: the 1-bit picture has 74 bytes, fewer than the 118
    // asked for.
    for (std::size_t byte = 0; byte < std::min(header_bytes, valid.size()); ++byte)
        for (int bit = 0; bit < 8; ++bit) {
            Buf f = valid;
            f[byte] ^= std::uint8_t(1 << bit);
            Result r = reader(f);
            // A flipped bit may leave a readable file, for example one in a palette colour, so
            // success is accepted as long as size and pixel count agree.
            if (r.ok()) {
                ASSERT_GT(r.image.width, 0);
                ASSERT_LE(r.image.width, max_side);
                ASSERT_GT(r.image.height, 0);
                ASSERT_LE(r.image.height, max_side);
                ASSERT_EQ(r.image.pixels.size(), std::size_t(r.image.width) * std::size_t(r.image.height));
            } else {
                ASSERT_FALSE(r.error.empty());
            }
        }
}

TEST(DibReaders, DamagedBmpFilesNeverReadOutOfBounds) {
    // 118 bytes cover both headers and a full 4-bit palette; at 8 bits they reach the first 16
    // entries.
    for (int bpp : {1, 4, 8, 24}) soak(bmp_file(9, 3, bpp), read_bmp, 14 + 40 + 16 * 4);
}

TEST(DibReaders, DamagedIcoFilesNeverReadOutOfBounds) {
    // This covers the header, both directory entries and the first image's header and palette. The
    // second image is damaged by the cuts alone.
    soak(ico_file({{16, 16, 4}, {32, 32, 4}}), read_ico, 6 + 32 + 40 + 64);
}

}  // namespace
