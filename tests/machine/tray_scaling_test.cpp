// The tray's pictures at a host's size: reduced by area averaging with the alpha weighing the colour, enlarged by whole factors as sharp squares, centred.
#include "system/machine/TrayScaling.h"

#include <gtest/gtest.h>

#include <string>

#include "system/win16/UserIcons.h"
#include "system/win16/ShellPicture.h"
#include "tests/support/HeadlessTest.h"
#include "tests/support/TrayPictureRule.h"

namespace {

using machine::TrayPicture;

// The rule worked out by the test's own means (tests/support/TrayPictureRule.h).
TrayPicture by_rule(const TrayPicture& p, int w, int h) {
    return {w, h, desktop::expected_tray_pixels(p.argb, p.width, p.height, w, h)};
}

// Gives -1 when the shapes differ, so a comparison with 0 fails and the loop can't run past the
// shorter vector.
int differing(const TrayPicture& a, const TrayPicture& b) {
    if (a.width != b.width || a.height != b.height || a.argb.size() != b.argb.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.argb.size(); ++i) n += a.argb[i] != b.argb[i];
    return n;
}

class TrayScaling : public HeadlessTest {
protected:
    TrayPicture icon(const char* name) { return win16::tray_picture_of(LoadIcon(HINSTANCE{}, name)); }
};

TEST_F(TrayScaling, TheTwentyTwoPixelPictureIsTheAreaAverage) {
    TrayPicture p = icon("ICON_9");
    // From 32 to 22 pixels, each result pixel spans about 1.45 source pixels, so the average has
    // to split source pixels between neighbours.
    ASSERT_EQ(p.width, 32);
    TrayPicture got = machine::scale_tray_picture(p, 22, 22);
    EXPECT_EQ(differing(got, by_rule(p, 22, 22)), 0);
    // Smooth: the disc's edge has pixels that are neither clear nor opaque.
    int partial = 0;
    // The top byte is the alpha; values strictly between 0 and 255 come from averaging across the
    // edge.
    for (std::uint32_t px : got.argb) partial += (px >> 24) != 0 && (px >> 24) != 255;
    EXPECT_GT(partial, 8);
}

// The name also becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores.
struct SizeCase {
    std::string name;
    const char* picture;
    int width, height;
};

std::ostream& operator<<(std::ostream& os, const SizeCase& c) { return os << c.name; }

// WithParamInterface rather than TestWithParam, which would bring in a second ::testing::Test base
// beside the fixture's.
class TrayScalingSizes : public TrayScaling, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TrayScalingSizes, EachHostSizeFollowsTheRule) {
    const SizeCase& c = GetParam();
    TrayPicture p = icon(c.picture);
    TrayPicture got = machine::scale_tray_picture(p, c.width, c.height);
    EXPECT_EQ(differing(got, by_rule(p, c.width, c.height)), 0) << c.name;
}

// ICON_9 is 32 pixels wide, so a width of 48 holds one whole copy with 16 pixels to spare, while
// 64 holds exactly two. The 32x24 and 40x90 cases catch a swapped width and height.
INSTANTIATE_TEST_SUITE_P(HostSizes, TrayScalingSizes,
                         ::testing::Values(SizeCase{"fluxbox_18", "ICON_9", 18, 18},
                                           SizeCase{"smallest_16", "ICON_21", 16, 16},
                                           SizeCase{"lxpanel_24", "ICON_1", 24, 24},
                                           SizeCase{"trayer_32x24", "ICON_9", 32, 24},
                                           SizeCase{"own_size_32", "ICON_15", 32, 32},
                                           SizeCase{"between_48", "ICON_9", 48, 48},
                                           SizeCase{"double_64", "ICON_9", 64, 64},
                                           SizeCase{"lxqt_128", "ICON_3", 128, 128},
                                           SizeCase{"tall_40x90", "ICON_9", 40, 90},
                                           SizeCase{"application_icon", "MAINICON", 22, 22}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

TEST(TrayScalingRule, TransparencyIsAveragedWithTheColour) {
    // One opaque red pixel among three clear ones of another colour: a quarter opaque, all red.
    TrayPicture p{2, 2, {0xFFFF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu}};
    // The alpha is 255 / 4 = 63.75, rounded to 0x40. Weighted by alpha, the clear pixels' green,
    // blue and white count for nothing, so red stays at FF.
    EXPECT_EQ(machine::scale_tray_picture(p, 1, 1).argb, (std::vector<std::uint32_t>{0x40FF0000u}));
    // Half white, half black, both opaque: grey.
    TrayPicture q{2, 1, {0xFFFFFFFFu, 0xFF000000u}};
    // Each channel is 255 / 2 = 127.5, which rounds up to 0x80; both alphas are FF and stay so.
    TrayPicture one = machine::scale_tray_picture(q, 1, 1);
    EXPECT_EQ(one.argb, (std::vector<std::uint32_t>{0xFF808080u}));
}

TEST(TrayScalingRule, SizesNoHostGivesAreRefused) {
    TrayPicture p{2, 2, std::vector<std::uint32_t>(4, 0xFF000000u)};
    // A refusal is an empty picture. Beside a height of 16, a width of 8000 is refused while 4096
    // is still accepted below.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 22}, {22, -1}, {65535, 65535}, {8000, 16}})
        EXPECT_TRUE(machine::scale_tray_picture(p, w, h).argb.empty()) << w << "x" << h;
    EXPECT_EQ(machine::scale_tray_picture(p, 4096, 16).argb.size(), 4096u * 16u);
    // A source without pixels has nothing to average, so even a valid size gives an empty picture.
    EXPECT_TRUE(machine::scale_tray_picture(TrayPicture{}, 22, 22).argb.empty());
}

}  // namespace
