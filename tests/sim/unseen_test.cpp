// Forms off screen painted into their snapshots as they would show, and what `look` says of controls.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "sim/Runner.h"
#include "system/classlib/ExtCtrls.h"
#include "system/classlib/StdCtrls.h"
#include "system/classlib/Timer.h"
#include "system/machine/fonts/Fonts.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"
#include "tests/controls/ControlPictures.h"

namespace {

namespace fs = std::filesystem;
using control_pictures::Picture;
using control_pictures::Pixel;
using control_pictures::rgb;

struct Ran {
    int status = -1;
    std::string out;
};

Ran run(const std::string& text, const std::function<int()>& program, const fs::path& out_dir) {
    Ran r;
    auto parsed = sim::parse_scenario(text, "t.scn");
    if (auto* e = std::get_if<sim::ParseError>(&parsed)) {
        ADD_FAILURE() << e->describe();
        return r;
    }
    std::ostringstream out, err;
    sim::RunOptions options;
    options.out_dir = out_dir;
    r.status = sim::run_scenario(std::get<sim::Scenario>(parsed), options, program, out, err);
    r.out = out.str() + err.str();
    return r;
}

// An RGB PNG as pixels; 0 x 0 when it cannot be read.
Picture read_png(const fs::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return Picture(0, 0, 0);
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> bytes(std::size_t(image.width) * image.height * 3);
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return Picture(0, 0, 0);
    Picture p(int(image.width), int(image.height), 0);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const unsigned char* b = &bytes[(std::size_t(y) * std::size_t(p.width()) + std::size_t(x)) * 3];
            p.set(x, y, rgb(b[0], b[1], b[2]));
        }
    return p;
}

class SimUnseen : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of this run's own: two builds' suites may run at once on one machine.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        std::string pattern = (fs::temp_directory_path() / ("brindlow-sim-unseen-" + name + "-XXXXXX")).string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

// ---- a form of the test's own -------------------------------------------------------------------

class TestForm : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void CreateParams(TCreateParams& params) override {
        TCustomControl::CreateParams(params);
        params.Style = WS_POPUP | WS_CAPTION | (params.Style & WS_VISIBLE);
        params.WinClassName = "SimUnseenForm";
    }
};

struct Shown {
    int start;  // what the form is made with: SW_HIDE or SW_SHOWMINNOACTIVE
    int then;   // and what shows it 100 ms later
    int width = 200, height = 120;
    bool mark = false;  // once shown, a black pixel drawn at 0, 0 outside any paint
};
Shown shown_as;

// Form1: a panel with a caption holding a label and a panel of its own, a hidden label, a button
// and a timer. Made off screen as shown_as says, and shown 100 ms after the start.
int test_program() {
    TestForm form(nullptr);
    form.SetName("Form1");
    form.SetCaption("Test form");
    form.SetVisible(false);
    form.SetColor(clTeal);
    form.SetBounds(100, 100, shown_as.width, shown_as.height);
    auto* panel = new TPanel(&form);
    panel->SetName("Panel1");
    panel->SetParent(&form);
    panel->SetBounds(5, 5, 150, 80);
    panel->SetCaption("covering");
    auto* inner = new TPanel(&form);
    inner->SetName("Panel2");
    inner->SetParent(panel);
    inner->SetBounds(70, 40, 70, 30);
    inner->SetBevelOuter(bvLowered);
    inner->SetColor(clYellow);
    auto* on_panel = new TLabel(&form);
    on_panel->SetName("Label1");
    on_panel->SetParent(panel);
    on_panel->SetBounds(8, 6, 60, 16);
    on_panel->SetCaption("on the panel");
    auto* hidden = new TLabel(&form);
    hidden->SetName("Label2");
    hidden->SetParent(&form);
    hidden->SetBounds(10, 95, 80, 16);
    hidden->SetCaption("not shown");
    hidden->SetVisible(false);
    auto* button = new TButton(&form);
    button->SetName("Button1");
    button->SetParent(&form);
    button->SetBounds(120, 90, 70, 25);
    button->SetCaption("&OK");
    auto* timer = new TTimer(&form);
    timer->SetName("Timer1");
    timer->SetEnabled(false);
    form.HandleNeeded();
    ShowWindow(form.Handle(), shown_as.start);
    SetTimer(HWND{}, 0, 100, nullptr);
    MSG msg{};
    while (GetMessage(&msg, HWND{}, 0, 0)) {
        if (msg.message == WM_TIMER) {
            KillTimer(HWND{}, msg.wParam);
            ShowWindow(form.Handle(), shown_as.then);
            if (shown_as.mark) {
                UpdateWindow(form.Handle());
                HDC dc = GetDC(form.Handle());
                SetPixel(dc, 0, 0, RGB(0, 0, 0));
                ReleaseDC(form.Handle(), dc);
            }
        }
        DispatchMessage(&msg);
    }
    return 0;
}

struct UnseenCase {
    const char* name;
    int start, then;
    const char* state;
};
void PrintTo(const UnseenCase& c, std::ostream* os) { *os << c.name; }

class SimUnseenForms : public SimUnseen, public ::testing::WithParamInterface<UnseenCase> {};

// Off screen the form paints itself into the picture; shown, the picture is its surface. The two
// are the same pixels.
TEST_P(SimUnseenForms, TheFormOffScreenIsThePictureItShowsOnScreen) {
    shown_as = {GetParam().start, GetParam().then};
    Ran r = run("start\nsnapshot Form1 off.png\nwait 100\nsnapshot Form1 on.png\n", test_program, folder);
    EXPECT_EQ(r.status, sim::status_ok) << r.out;
    EXPECT_NE(r.out.find(std::string("     0 ms  snapshot of Form1 200x120 written to off.png: ") + GetParam().state +
                         ", painted as it would show\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("   100 ms  snapshot of Form1 200x120 written to on.png\n"), std::string::npos) << r.out;
    const Picture off = read_png(folder / "off.png"), on = read_png(folder / "on.png");
    ASSERT_EQ(on.width(), 200) << "on.png";
    EXPECT_TRUE(control_pictures::same_picture(on, off));
    EXPECT_NE(on.at(150, 100), on.at(2, 2)) << "the picture shows no button";
}

INSTANTIATE_TEST_SUITE_P(Ways, SimUnseenForms,
                         ::testing::Values(UnseenCase{"Hidden", SW_HIDE, SW_SHOWNA, "hidden"},
                                           UnseenCase{"Minimized", SW_SHOWMINNOACTIVE, SW_RESTORE, "minimized"}),
                         [](const ::testing::TestParamInfo<UnseenCase>& info) { return std::string(info.param.name); });

// On screen the picture is what the surface holds, pixel for pixel, drawn in a paint or not.
TEST_F(SimUnseen, AFormOnScreenIsTakenFromItsSurface) {
    shown_as = {SW_HIDE, SW_SHOWNA, 200, 120, true};
    Ran r = run("start\nwait 100\nsnapshot Form1 on.png\n", test_program, folder);
    EXPECT_EQ(r.status, sim::status_ok) << r.out;
    EXPECT_EQ(read_png(folder / "on.png").at(0, 0), rgb(0, 0, 0)) << "the picture was painted anew";
}

TEST_F(SimUnseen, AFormOfNoSizeHasNoPictureAndFailsTheRun) {
    shown_as = {SW_HIDE, SW_HIDE, 0, 120};
    Ran r = run("start\nsnapshot Form1 none.png\n", test_program, folder);
    EXPECT_EQ(r.status, sim::status_failed);
    EXPECT_NE(r.out.find("     0 ms  snapshot of Form1: it is of no size\n"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_empty(folder));
}

// Whether a control is visible is its own Visible, said whether or not its form is on screen.
TEST_F(SimUnseen, LookSaysWhetherEachControlIsVisibleAndAPanelsCaption) {
    shown_as = {SW_HIDE, SW_SHOWNA};
    Ran r = run("start\n"
                "look Form1.Panel1\n"
                "look Form1.Panel2\n"
                "look Form1.Label1\n"
                "look Form1.Label2\n"
                "look Form1.Button1\n"
                "look Form1.Timer1\n",
                test_program, folder);
    EXPECT_EQ(r.status, sim::status_ok) << r.out;
    for (const char* line :
         {"Form1.Panel1 visible, Caption \"covering\"\n", "Form1.Panel2 visible, Caption \"Panel2\"\n",
          "Form1.Label1 visible, Caption \"on the panel\", Left 8\n",
          "Form1.Label2 hidden, Caption \"not shown\", Left 10\n", "Form1.Button1 visible\n",
          "Form1.Timer1 Interval 1000, disabled\n"})
        EXPECT_NE(r.out.find(std::string("     0 ms  ") + line), std::string::npos) << line << r.out;
}

// ---- the program's information window before the first check -----------------------------------

// The information window as its rule draws it before the first check: the panel that covers the
// whole client area, raised one pixel (highlight above and left, shadow below and right, the
// corners on the shadow's side), button face inside, and its caption in the form's font, black,
// centred inside the bevel as DrawText centres a single line.
Picture covered_window(int width, int height) {
    constexpr Pixel face = rgb(192, 192, 192), highlight = rgb(255, 255, 255), shadow = rgb(128, 128, 128);
    Picture p(width, height, face);
    p.fill(0, 0, width - 1, 1, highlight);
    p.fill(0, 1, 1, height - 1, highlight);
    p.fill(width - 1, 0, width, height, shadow);
    p.fill(0, height - 1, width - 1, height, shadow);
    const std::string caption = "initializing Brindlow ...";
    auto font = machine::fonts::open({-18, 400, false, "System"});
    const machine::fonts::Metrics& m = font->metrics();
    const int inner_w = width - 2, inner_h = height - 2;
    int pen = 1 + (inner_w - font->text_width(caption)) / 2;
    const int baseline = 1 + (inner_h - m.height) / 2 + m.ascent;
    for (unsigned char ch : caption) {
        const machine::fonts::Glyph& g = font->glyph(ch);
        for (int gy = 0; gy < g.rows; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                if (g.ink(gx, gy)) p.set(pen + g.left + gx, baseline - g.top + gy, rgb(0, 0, 0));
        pen += g.advance;
    }
    return p;
}

// The scenario of the tests' scenarios that looks at the window before the first check; its
// transcript is checked with the others, its pictures here.
TEST_F(SimUnseen, TheInformationWindowBeforeTheFirstCheckShowsThePanelCoveringIt) {
    std::ostringstream out, err;
    sim::RunOptions options;
    options.out_dir = folder;
    const fs::path scenario = fs::path(BRINDLOW_SOURCE_DIR) / "tests/sim/scenarios/program_covered_at_start.scn";
    const int status = sim::run_scenario_file(scenario, options, RunBrindlow, out, err);
    ASSERT_EQ(status, sim::status_ok) << err.str() << out.str();
    const Picture covered = read_png(folder / "covered.png");
    EXPECT_TRUE(control_pictures::same_picture(covered_window(288, 176), covered));
    const Picture uncovered = read_png(folder / "uncovered.png");
    ASSERT_EQ(uncovered.width(), 288);
    EXPECT_EQ(uncovered.at(31, 60), control_pictures::navy) << "no lit segment of the meter: the panel still covers it";
}

}  // namespace
