// DirectColor visuals under Xvfb: the colormap the X11 driver makes for one shows each colour the program draws as a TrueColor visual of the same masks would.
#ifdef BRINDLOW_HAVE_X11

#include <gtest/gtest.h>

#include <bit>

#include "system/drivers/x11/Connection.h"
#include "tests/drivers/x11/Desktop.h"

namespace {

using namespace desktop;

struct Screen {
    std::string name;
    std::string xvfb;  // Xvfb's screen and options
};
std::ostream& operator<<(std::ostream& os, const Screen& s) { return os << s.name; }

class DirectColor : public ::testing::TestWithParam<Screen> {};

// The dialog grey, navy, red, an uneven colour, white.
const std::uint32_t Colours[] = {0xC0C0C0, 0x000080, 0xFF0000, 0x123456, 0xFFFFFF};

// What a TrueColor visual shows for an 8-bit channel value in a field of `bits`: the field's
// value (the top bits, or the 8 repeated down in wider fields) as a share of the field's
// largest, on X's 16-bit scale.
std::uint16_t shown(std::uint32_t value8, int bits) {
    std::uint32_t field = bits <= 8 ? value8 >> (8 - bits) : (value8 << (bits - 8)) | (value8 >> (16 - bits));
    return std::uint16_t(field * 65535u / ((1u << bits) - 1));
}

TEST_P(DirectColor, TheColormapShowsEachColourAsTrueColorWould) {
    XServer server(GetParam().xvfb);
    if (!server.ok()) GTEST_SKIP() << "Xvfb is not available";
    auto x = x11::Connection::open(server.name().c_str(), nullptr);
    ASSERT_TRUE(x);
    xcb_connection_t* c = x->c();
    const xcb_visualtype_t* direct = nullptr;
    std::uint8_t depth = 0;
    for (auto d = xcb_screen_allowed_depths_iterator(x->screen()); d.rem && !direct; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR && d.data->depth >= 15) {
                direct = v.data, depth = d.data->depth;
                break;
            }
    ASSERT_NE(direct, nullptr) << "the server has no DirectColor visual";
    x11::PixelFormat::Layout layout{direct->red_mask, direct->green_mask, direct->blue_mask, depth, 0, 32, false};
    for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) layout.bits_per_pixel = f.data->bits_per_pixel, layout.scanline_pad = f.data->scanline_pad;
    layout.msb_first = xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    auto format = x11::PixelFormat::make(layout);
    ASSERT_TRUE(format);

    xcb_colormap_t map = x11::make_colormap(c, x->root(), *direct);
    ASSERT_NE(map, 0u);
    // The pixel values as the server holds them, from a drawable of that depth.
    const int n = int(std::size(Colours));
    xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, depth, pixmap, x->root(), std::uint16_t(n), 1);
    xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    x->put_pixels(pixmap, gc, *format, 0, 0, n, 1, Colours, n);
    auto image = own(xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, std::uint16_t(n), 1, ~0u), nullptr));
    ASSERT_TRUE(image);
    std::vector<std::uint32_t> values(static_cast<std::size_t>(n), 0u);
    int bytes = layout.bits_per_pixel / 8;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < bytes; ++k) values[std::size_t(i)] |= std::uint32_t(xcb_get_image_data(image.get())[i * bytes + k]) << (8 * k);
    auto colours = own(xcb_query_colors_reply(c, xcb_query_colors(c, map, std::uint32_t(n), values.data()), nullptr));
    ASSERT_TRUE(colours);
    ASSERT_EQ(xcb_query_colors_colors_length(colours.get()), n);
    const xcb_rgb_t* got = xcb_query_colors_colors(colours.get());
    int red = std::popcount(direct->red_mask), green = std::popcount(direct->green_mask), blue = std::popcount(direct->blue_mask);
    for (int i = 0; i < n; ++i) {
        std::uint32_t rgb = Colours[i];
        SCOPED_TRACE(::testing::Message() << "colour " << std::hex << rgb << ", pixel " << values[std::size_t(i)]);
        // The server keeps as many bits of each colour as the visual's bits_per_rgb_value.
        int keep = 16 - direct->bits_per_rgb_value;
        EXPECT_EQ(got[i].red >> keep, shown(rgb >> 16, red) >> keep);
        EXPECT_EQ(got[i].green >> keep, shown((rgb >> 8) & 0xFF, green) >> keep);
        EXPECT_EQ(got[i].blue >> keep, shown(rgb & 0xFF, blue) >> keep);
    }
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap);
    xcb_free_colormap(c, map);
}

INSTANTIATE_TEST_SUITE_P(x11, DirectColor,
                         ::testing::Values(Screen{"depth16", "1024x768x16"}, Screen{"depth24_root", "1024x768x24 -cc 5"},
                                           Screen{"depth30", "1024x768x30"}),
                         [](const ::testing::TestParamInfo<Screen>& i) { return i.param.name; });

}  // namespace

#else

#include <gtest/gtest.h>

TEST(DirectColor, NeedsTheX11Driver) { GTEST_SKIP() << "built without the X11 driver"; }

#endif
