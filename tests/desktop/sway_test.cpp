// brindlow on sway with waybar, the program's windows through XWayland: the item drawn in the bar, no window before the first check, the clicks on the item, and the information window floating at its size.
#if defined(BRINDLOW_HAVE_X11) && defined(BRINDLOW_HAVE_SNI)

#include "tests/desktop/HostSession.h"
#include "tests/desktop/WaylandSession.h"

namespace {

using namespace desktop;

class Sway : public WaylandSession {
protected:
    // Where sway shows the content of a floating window of the program's, by its title.
    struct Content {
        int x = 0, y = 0, width = 0, height = 0;
    };
    std::optional<Content> floating_at(const std::string& title) {
        std::string out = in_session(
            "swaymsg -t get_tree -r | jq -r '.. | objects | select(.window_properties?.class == \"Brindlow\" and .type == "
            "\"floating_con\" and .name == \"" + title + "\") | \"\\(.rect.x + .window_rect.x) \\(.rect.y + .window_rect.y) "
            "\\(.window_rect.width) \\(.window_rect.height)\"'");
        Content c;
        if (std::sscanf(out.c_str(), "%d %d %d %d", &c.x, &c.y, &c.width, &c.height) != 4) return std::nullopt;
        return c;
    }
    // The tray picture in the bar, at the bar's icon size; when it is not there, how near it came.
    std::optional<std::pair<int, int>> find_icon(const Screenshot& s, int image) {
        std::optional<DrawnIcon> at = find_drawn_icon(s, image, {0, 0, s.width, BarHeight}, {IconSize}, &fewest_wrong_);
        if (!at) return std::nullopt;
        return std::pair{at->x, at->y};
    }
    // What a test says when the picture never showed.
    std::string not_drawn(int image) {
        return "ICON_" + std::to_string(image) + " is nowhere in the bar (at best " + std::to_string(fewest_wrong_) +
               " of its pixels out of step); waybar's log:\n" + read_text(home_ / "waybar.log") + "stderr: " + program_.err();
    }
    int fewest_wrong_ = -1;
};

TEST_F(Sway, TheItemInTheBarNothingBeforeTheFirstCheckAndTheInformationWindowFloatingAtItsSize) {
    start_program(Quarter);
    std::vector<std::string> early;
    {
        SCOPED_TRACE("no window of the program's in sway's tree before the first check registers the item");
        bool listed = poll_until([&] {
            if (early.empty()) early = our_nodes();
            return item_listed();
        }, 15000);
        ASSERT_TRUE(listed) << "the item was never registered; stderr: " << program_.err();
        EXPECT_EQ(early, std::vector<std::string>{}) << "stderr: " << program_.err();
    }
    std::optional<std::pair<int, int>> icon;
    {
        SCOPED_TRACE("the item drawn in the bar with the picture of the share");
        bool drawn = poll_until([&] { return (icon = find_icon(screenshot(), Quarter.image)).has_value(); }, 10000);
        ASSERT_TRUE(drawn) << not_drawn(Quarter.image);
    }
    int x = icon->first + IconSize / 2, y = icon->second + IconSize / 2;
    {
        SCOPED_TRACE("a left click shows the information window, floating at the size it asks for");
        click(x, y, "button1");
        std::vector<std::string> nodes;
        EXPECT_TRUE(poll_until([&] {
            nodes = our_nodes();
            return nodes == std::vector<std::string>{"floating_con Brindlow 288x176 288x176"};
        }, 10000)) << (nodes.empty() ? "(none)" : nodes[0]) << "; stderr: " << program_.err();
    }
    {
        SCOPED_TRACE("a middle click ends the program");
        usleep(700000);  // past the double-click time: the clicks are not one double click
        click(x, y, "button2");
        std::optional<int> st = program_.ended(10000);
        EXPECT_TRUE(exited_with(st, 0)) << describe_status(st) << "; stderr: " << program_.err();
        EXPECT_TRUE(poll_until([&] { return !item_listed(); }, 5000)) << "the item is still listed";
    }
}

// sway centres every floating window, the information window and the About box over it alike, and
// stacks the one mapped last on top: the click on the About box's OK goes there, through the
// window XWayland delivered it to.
TEST_F(Sway, TheAboutBoxsOkAnswersAClickOverTheInformationWindow) {
    start_program(Quarter);
    ASSERT_TRUE(poll_until([&] { return item_listed(); }, 15000)) << "stderr: " << program_.err();
    std::optional<std::pair<int, int>> icon;
    ASSERT_TRUE(poll_until([&] { return (icon = find_icon(screenshot(), Quarter.image)).has_value(); }, 10000))
        << not_drawn(Quarter.image);
    int x = icon->first + IconSize / 2, y = icon->second + IconSize / 2;
    click(x, y, "button1");
    ASSERT_TRUE(poll_until([&] { return floating_at("Brindlow").has_value(); }, 10000)) << "no information window";
    usleep(700000);  // past the double-click time
    // waybar draws the item's D-Bus menu: the rows of dark text on its white face are show info...,
    // properties..., About... and Exit.
    Screenshot before = screenshot(), after;
    click(x, y, "button3");
    std::vector<std::pair<int, int>> rows;
    int left = 0, right = 0;
    ASSERT_TRUE(poll_until([&] {
        after = screenshot();
        if (after.width != before.width || after.height != before.height || after.rgb.empty()) return false;
        int top = after.height, bottom = 0;
        left = after.width, right = 0;
        // The menu's face: white where the screen was not.
        for (int yy = 0; yy < after.height; ++yy)
            for (int xx = 0; xx < after.width; ++xx)
                if (after.at(xx, yy) == 0xFFFFFF && before.at(xx, yy) != 0xFFFFFF)
                    top = std::min(top, yy), bottom = std::max(bottom, yy + 1), left = std::min(left, xx),
                    right = std::max(right, xx + 1);
        rows.clear();
        constexpr int border = 3;  // the menu's outline is dark too
        for (int yy = top + border, in = 0; yy < bottom - border; ++yy) {
            int dark = 0;
            for (int xx = left + border; xx < right - border; ++xx) dark += (after.at(xx, yy) >> 8 & 0xFF) < 100;
            bool text = dark >= 3;
            if (text && !in && (rows.empty() || yy - rows.back().second > 2)) rows.push_back({yy, yy + 1});
            if (text) rows.back().second = yy + 1;
            in = text;
        }
        return rows.size() == 4;
    }, 10000)) << "no menu of four rows from waybar (" << rows.size() << " rows); stderr: " << program_.err();
    click((left + right) / 2, (rows[2].first + rows[2].second) / 2, "button1");
    std::optional<Content> about;
    poll_until([&] { return (about = floating_at("About Brindlow")).has_value(); }, 5000);
    ASSERT_TRUE(about) << "no About box; stderr: " << program_.err();
    std::optional<Content> info = floating_at("Brindlow");
    ASSERT_TRUE(info);
    // OK at 194, 125 (95 x 39) of the About box as designed, which this resolution keeps.
    int ok_x = about->x + 194 + 95 / 2, ok_y = about->y + 125 + 39 / 2;
    ASSERT_TRUE(info->x <= ok_x && ok_x < info->x + info->width && info->y <= ok_y && ok_y < info->y + info->height)
        << "the About box's OK (" << ok_x << "," << ok_y << ") does not lie over the information window";
    click(ok_x, ok_y, "button1");
    EXPECT_TRUE(poll_until([&] { return !floating_at("About Brindlow"); }, 10000)) << "OK did not close the About box";
    EXPECT_TRUE(floating_at("Brindlow").has_value()) << "the information window went as well";
}

}  // namespace

#else

#include <gtest/gtest.h>

TEST(DesktopSway, NeedsTheX11AndStatusNotifierItemDrivers) { GTEST_SKIP() << "built without the X11 or StatusNotifierItem driver"; }

#endif
