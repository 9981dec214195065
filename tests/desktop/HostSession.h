// One tray host's whole session with brindlow, shared by the test programs of each host: docking, picture, tip, window, menu, every way to end, and hosts that die and come back.
#pragma once

#include "tests/desktop/ProgramDesktop.h"

namespace desktop {

// 32 MiB tmpfs: 8 MiB is a share of exactly 25 % (image 25 / 6.25 + 2, meter 28 x 0.25), and so on;
// none lies on a boundary of an image or halfway between two meter segments.
const Share Quarter{8u << 20, "8.0 MB (25 %)", 6, 7};
const Share ThreeQuarters{24u << 20, "24.0 MB (75 %)", 14, 21};
const Share Half{16u << 20, "16.0 MB (50 %)", 10, 14};

// A corner of the menu at the pointer: the menu opens there, flipped to the side where it fits.
inline bool pointer_corner(int px, int py, const Look::Geometry& g) {
    return (g.x == px || g.x + g.width == px) && (g.y == py || g.y + g.height == py);
}
inline bool on_screen(const Look::Geometry& g) { return g.x >= 0 && g.y >= 0 && g.x + g.width <= 1024 && g.y + g.height <= 768; }

class HostSession : public ProgramDesktop, public ::testing::WithParamInterface<HostSpec> {
protected:
    explicit HostSession(bool exact_disk = true) : ProgramDesktop(exact_disk) {}

    void SetUp() override {
        screen_ = GetParam().screen;
        ProgramDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!have_tool(GetParam().tool)) GTEST_SKIP() << GetParam().tool << " is not installed";
    }

    void centre_click(xcb_window_t icon, const std::string& click) {
        auto g = look_->geometry(icon);
        ASSERT_TRUE(g);
        xdotool("mousemove " + std::to_string(g->root_x + g->width / 2) + " " + std::to_string(g->root_y + g->height / 2) +
                " " + click);
    }

    void whole_session() {
        const HostSpec& host = GetParam();
        xcb_window_t icon = 0;
        {
            SCOPED_TRACE("a host first, then the program: docking, picture, tip, window, menu, E&xit");
            start_host(host);
            ASSERT_TRUE(host_up()) << host.name << " did not take the tray selection";
            start_program(Quarter);
            icon = wait_docked(10000);
            auto took = std::chrono::steady_clock::now() - program_.started();
            ASSERT_NE(icon, 0u) << "the icon never docked; stderr: " << program_.err();
            // The icon comes with the first check, a second after the start; how long it took is
            // recorded, not bounded, since a loaded machine stretches any time the test could set.
            RecordProperty("docked_after_ms", int(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
            expect_icon_picture(icon, Quarter.image, host.depth);
            expect_tip(icon, Quarter.figures);
            xdotool("click 1");
            expect_info_window(Quarter.lit);
            xcb_window_t parent = look_->parent(icon);
            Menu m = open_menu(icon);
            ASSERT_NE(m.window, 0u) << "no menu after a right click";
            EXPECT_TRUE(pointer_corner(m.px, m.py, m.g)) << "menu at " << m.g.x << "," << m.g.y << " "
                << m.g.width << "x" << m.g.height << ", pointer at " << m.px << "," << m.py;
            EXPECT_TRUE(on_screen(m.g));
            click_menu_row(m, true);
            expect_ended(icon, parent);
        }
        {
            SCOPED_TRACE("the program before any host: the icon docks when one comes");
            stop_host(SIGTERM);
            start_program();
            // Past the first check, which adds the icon while there is nowhere to show it.
            EXPECT_FALSE(poll_until([&] { return docked(icon_window()); }, 1500));
            start_host(host);
            ASSERT_TRUE(host_up());
            icon = wait_docked(5000);
            ASSERT_NE(icon, 0u) << "the icon did not dock with the host that came";
            expect_icon_picture(icon, Quarter.image, host.depth);
        }
        for (auto [sig, share] : {std::pair{SIGTERM, ThreeQuarters}, std::pair{SIGKILL, Half}}) {
            SCOPED_TRACE("the host ends by signal " + std::to_string(sig) + " and starts again; meanwhile " + share.figures);
            xdotool("mousemove 600 300");
            stop_host(sig);
            ASSERT_TRUE(poll_until([&] { return !docked(icon_window()); }, 3000)) << "still docked";
            ASSERT_TRUE(disk_->set_swap_size(share.swap_bytes));
            start_host(host);
            ASSERT_TRUE(host_up());
            icon = wait_docked(5000);
            ASSERT_NE(icon, 0u) << "the icon did not come back";
            expect_icon_picture(icon, share.image, host.depth);
            expect_tip(icon, share.figures);
        }
        {
            SCOPED_TRACE("a double click ends it");
            xcb_window_t parent = look_->parent(icon);
            centre_click(icon, "click --repeat 2 --delay 80 1");
            expect_ended(icon, parent);
        }
        {
            SCOPED_TRACE("a middle click ends it");
            start_program();
            icon = wait_docked(5000);
            ASSERT_NE(icon, 0u);
            xcb_window_t parent = look_->parent(icon);
            centre_click(icon, "click 2");
            expect_ended(icon, parent);
        }
    }
};

}  // namespace desktop
