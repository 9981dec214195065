// The X11 driver's pixel formats: a row of the program's colours in the wire bytes of each kind of visual, and the layouts it refuses.
#ifdef BRINDLOW_HAVE_X11

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "system/drivers/x11/PixelFormat.h"

namespace {

using x11::PixelFormat;
using Bytes = std::vector<std::uint8_t>;

// The dialog grey, navy, red and an uneven colour: each channel's bits differ, so a channel in
// the wrong place or byte order shows.
const std::uint32_t Row[] = {0xC0C0C0, 0x000080, 0xFF0000, 0x123456};

struct Case {
    std::string name;
    PixelFormat::Layout layout;
    Bytes want;  // Row in the format, worked out by hand: each channel's top bits, placed by its mask
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// Grey C0 is 24/48/24 in 5-6-5 (c618); navy 80 is blue 16 (0010); 12,34,56 is 2/13/10 (11aa).
// In ten bits a channel repeats its top bits: C0 is 303, 80 is 202, 12 is 048, 34 is 0d0, 56 is 159.
const Case cases[] = {
    {"rgb565_lsb", {0xF800, 0x07E0, 0x001F, 16, 16, 32, false}, {0x18, 0xC6, 0x10, 0x00, 0x00, 0xF8, 0xAA, 0x11}},
    {"rgb565_msb", {0xF800, 0x07E0, 0x001F, 16, 16, 32, true}, {0xC6, 0x18, 0x00, 0x10, 0xF8, 0x00, 0x11, 0xAA}},
    {"bgr565_lsb", {0x001F, 0x07E0, 0xF800, 16, 16, 32, false}, {0x18, 0xC6, 0x00, 0x80, 0x1F, 0x00, 0xA2, 0x51}},
    {"rgb555_lsb", {0x7C00, 0x03E0, 0x001F, 15, 16, 32, false}, {0x18, 0x63, 0x10, 0x00, 0x00, 0x7C, 0xCA, 0x08}},
    {"rgb888_32_lsb",
     {0xFF0000, 0x00FF00, 0x0000FF, 24, 32, 32, false},
     {0xC0, 0xC0, 0xC0, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0, 0x56, 0x34, 0x12, 0}},
    {"rgb888_32_msb",
     {0xFF0000, 0x00FF00, 0x0000FF, 24, 32, 32, true},
     {0, 0xC0, 0xC0, 0xC0, 0, 0, 0, 0x80, 0, 0xFF, 0, 0, 0, 0x12, 0x34, 0x56}},
    {"bgr888_32_lsb",
     {0x0000FF, 0x00FF00, 0xFF0000, 24, 32, 32, false},
     {0xC0, 0xC0, 0xC0, 0, 0, 0, 0x80, 0, 0xFF, 0, 0, 0, 0x12, 0x34, 0x56, 0}},
    {"rgb888_packed_lsb",
     {0xFF0000, 0x00FF00, 0x0000FF, 24, 24, 32, false},
     {0xC0, 0xC0, 0xC0, 0x80, 0, 0, 0, 0, 0xFF, 0x56, 0x34, 0x12}},
    {"rgb888_packed_msb",
     {0xFF0000, 0x00FF00, 0x0000FF, 24, 24, 32, true},
     {0xC0, 0xC0, 0xC0, 0, 0, 0x80, 0xFF, 0, 0, 0x12, 0x34, 0x56}},
    {"rgb101010_lsb",
     {0x3FF00000, 0x000FFC00, 0x000003FF, 30, 32, 32, false},
     {0x03, 0x0F, 0x3C, 0x30, 0x02, 0x02, 0, 0, 0, 0, 0xF0, 0x3F, 0x59, 0x41, 0x83, 0x04}},
    {"bgr101010_msb",
     {0x000003FF, 0x000FFC00, 0x3FF00000, 30, 32, 32, true},
     {0x30, 0x3C, 0x0F, 0x03, 0x20, 0x20, 0, 0, 0, 0, 0x03, 0xFF, 0x15, 0x93, 0x40, 0x48}},
};

class Formats : public ::testing::TestWithParam<Case> {};

TEST_P(Formats, ARowOfColoursGoesOutInTheVisualsOwnBytes) {
    const Case& c = GetParam();
    auto f = PixelFormat::make(c.layout);
    ASSERT_TRUE(f) << "refused";
    ASSERT_EQ(f->row_bytes(4), c.want.size());
    // One row from the middle of a wider picture, into a buffer with a sentinel past its end.
    std::vector<std::uint32_t> picture = {0xDEADBEEF, Row[0], Row[1], Row[2], Row[3], 0xDEADBEEF};
    Bytes out(c.want.size() + 4, 0xCC);
    f->convert(picture.data() + 1, 4, 1, 6, out.data());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + std::ptrdiff_t(c.want.size())), c.want);
    EXPECT_EQ(Bytes(out.end() - 4, out.end()), Bytes(4, 0xCC)) << "written past the row";
    EXPECT_FALSE(f->has_alpha());
}

// What the tray icon reads back of the host's background: each channel within one step of its
// bits of the colour that was written, full white and black exactly, in every format.
TEST_P(Formats, TheVisualsOwnBytesReadBackAsTheColours) {
    const Case& c = GetParam();
    auto f = PixelFormat::make(c.layout);
    ASSERT_TRUE(f) << "refused";
    auto got = f->read(c.want.data(), c.want.size(), 4, 1);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), 4u);
    const std::uint32_t masks[] = {c.layout.red_mask, c.layout.green_mask, c.layout.blue_mask};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) {
            int shift = 16 - 8 * k;
            int want = int(Row[i] >> shift & 0xFF), read = int((*got)[std::size_t(i)] >> shift & 0xFF);
            int step = 255 / int((1u << __builtin_popcount(masks[k])) - 1) + 1;
            EXPECT_LE(std::abs(read - want), step) << "pixel " << i << ", channel " << k;
        }
    const std::uint32_t ends[] = {0xFFFFFF, 0x000000};
    EXPECT_EQ(f->read(f->convert(ends, 2, 1, 2).data(), f->row_bytes(2), 2, 1),
              (std::vector<std::uint32_t>{0xFFFFFF, 0x000000}));
    EXPECT_FALSE(f->read(c.want.data(), c.want.size() - 1, 4, 1)) << "a row cut short";
}

INSTANTIATE_TEST_SUITE_P(x11, Formats, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

TEST(PixelFormat, RowsArePaddedToTheScanlineAndThePaddingIsZero) {
    // Three 16-bit pixels are 6 bytes, padded to 8; two rows, taken 5 pixels apart.
    auto f = PixelFormat::make({0xF800, 0x07E0, 0x001F, 16, 16, 32, false});
    ASSERT_TRUE(f);
    std::vector<std::uint32_t> picture = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1, 1, 0, 0, 0, 1, 1};
    Bytes out(16, 0xCC);
    f->convert(picture.data(), 3, 2, 5, out.data());
    EXPECT_EQ(out, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(PixelFormat, AnArgbVisualKeepsTheAlphaAndOthersDropIt) {
    auto argb = PixelFormat::make({0xFF0000, 0x00FF00, 0x0000FF, 32, 32, 32, false});
    ASSERT_TRUE(argb);
    EXPECT_TRUE(argb->has_alpha());
    EXPECT_EQ(argb->pixel_of(0x80FF2010), 0x80FF2010u);
    EXPECT_EQ(argb->pixel_of(0x00000000), 0u);
    const std::uint32_t row[] = {0x80FF2010, 0x00000000};
    EXPECT_EQ(argb->convert(row, 2, 1, 2), (Bytes{0x10, 0x20, 0xFF, 0x80, 0, 0, 0, 0}));
    auto rgb = PixelFormat::make({0xFF0000, 0x00FF00, 0x0000FF, 24, 32, 32, false});
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->pixel_of(0x80FF2010), 0x00FF2010u);
    EXPECT_EQ(rgb->convert(row, 2, 1, 2), (Bytes{0x10, 0x20, 0xFF, 0, 0, 0, 0, 0}));
    auto deep = PixelFormat::make({0x3FF00000, 0x000FFC00, 0x000003FF, 30, 32, 32, false});
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->pixel_of(0xFFFFFFFF), 0x3FFFFFFFu) << "white is not full white in ten bits";
}

struct Refused {
    std::string name;
    PixelFormat::Layout layout;
};

TEST(PixelFormat, LayoutsThatCannotShowTheColoursAreRefused) {
    const Refused refused[] = {
        {"8-bit 3-3-2", {0x07, 0x38, 0xC0, 8, 8, 32, false}},
        {"a channel of 4 bits", {0x0F00, 0x00F0, 0x000F, 12, 16, 32, false}},
        {"overlapping masks", {0xFF0000, 0x01FF00, 0x0000FF, 24, 32, 32, false}},
        {"a mask in two pieces", {0xF00F00, 0x00F0F0, 0x0F000F, 24, 32, 32, false}},
        {"a mask above the depth", {0xFF000000, 0x00FF00, 0x0000FF, 24, 32, 32, false}},
        {"no blue", {0xFF0000, 0x00FF00, 0, 24, 32, 32, false}},
        {"12 bits a pixel", {0xF800, 0x07E0, 0x001F, 16, 12, 32, false}},
        {"depth beyond the pixel", {0xF800, 0x07E0, 0x001F, 24, 16, 32, false}},
        {"odd scanline pad", {0xF800, 0x07E0, 0x001F, 16, 16, 7, false}},
    };
    for (const Refused& r : refused) EXPECT_FALSE(PixelFormat::make(r.layout)) << r.name;
}

}  // namespace

#else

#include <gtest/gtest.h>

TEST(PixelFormat, NeedsTheX11Driver) { GTEST_SKIP() << "built without the X11 driver"; }

#endif
