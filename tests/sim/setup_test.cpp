// The scenario runner's machine: set-up and later changes as the program sees them, snapshots, and the errors of files and steps.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sim/Compare.h"
#include "sim/Runner.h"
#include "system/classlib/Controls.h"
#include "system/machine/Display.h"
#include "system/machine/Machine.h"
#include "system/win16/Dos.h"
#include "system/win16/Kernel.h"
#include "system/win16/User.h"

namespace {

namespace fs = std::filesystem;

// What one run leaves behind. The status stays -1 when the text does not parse, as run_scenario is
// then never called.
struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

Ran run(const std::string& text, const std::function<int()>& program, const fs::path& out_dir = {}) {
    Ran r;
    auto parsed = sim::parse_scenario(text, "t.scn");
    // The failure is recorded without leaving the calling test, since ASSERT cannot be used in a
    // function that returns a value. The caller's own checks still run, against status -1 and
    // empty output.
    if (auto* e = std::get_if<sim::ParseError>(&parsed)) {
        ADD_FAILURE() << e->describe();
        return r;
    }
    std::ostringstream out, err;
    sim::RunOptions options;
    options.out_dir = out_dir;
    r.status = sim::run_scenario(std::get<sim::Scenario>(parsed), options, program, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// What the program finds on its machine, in a message box: at start and at every tick of a
// 1000 ms timer.
std::string findings() {
    char dir[80] = {};
    GetWindowsDirectory(dir, sizeof dir);
    TSearchRec rec{};
    // DosFindFirst writes its result into the current transfer area, so this has to come before
    // the search.
    DosSetDTA(&rec);
    // A DOS search passes over hidden and system files unless their bits are in the mask, and the
    // swap file carries both.
    Word error = DosFindFirst("C:\\WINDOWS\\WIN386.SWP", faReadOnly | faHidden | faSysFile | faArchive);
    // The size is four bytes, lowest first: 1048576 arrives as 0, 0, 16, 0, and 16 << 16 gives it
    // back.
    long size = long(rec.size[0]) | long(rec.size[1]) << 8 | long(rec.size[2]) << 16 | long(rec.size[3]) << 24;
    char paging[32] = {};
    GetPrivateProfileString("386enh", "PagingDrive", "-", paging, sizeof paging, "SYSTEM.INI");
    char text[256];
    // After a failed search, size and attributes are printed as 0 rather than read from the
    // record. Drives are numbered from A as 1, so 3 is C and 4 is D.
    std::snprintf(text, sizeof text, "dir %s; swap %s %ld attr %u; C: %ld; D: %ld; paging %s; ppi %d", dir,
                  error ? "missing" : "found", error ? 0L : size, error ? 0u : unsigned(rec.attr),
                  long(DosDiskFree(3)), long(DosDiskFree(4)), paging,
                  machine::current().display->pixels_per_inch());
    return text;
}

// The first report comes before the timer exists, so it shows the set-up alone. The timer belongs
// to no window, so its ticks are read straight from the queue and need no dispatch. The loop ends
// at WM_QUIT, whose wParam becomes the exit code.
int reporter() {
    MessageBox(HWND{}, findings().c_str(), "report", MB_OK);
    SetTimer(HWND{}, 0, 1000, nullptr);
    MSG msg{};
    while (GetMessage(&msg, HWND{}, 0, 0)) {
        if (msg.message == WM_TIMER) MessageBox(HWND{}, findings().c_str(), "report", MB_OK);
    }
    return int(msg.wParam);
}

// Reduces the transcript to the report boxes, each as its time and its text; other lines are
// dropped.
std::vector<std::string> reports(const std::string& out) {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::size_t at = line.find("message box \"report\": \"");
        // The first six characters are the time column. The text starts 23 characters after the
        // match, which is the length of the searched words, and the remaining 7 of the 30 cut off
        // the closing quote and what follows it.
        if (at != std::string::npos) found.push_back(line.substr(0, 6) + " " + line.substr(at + 23, line.size() - at - 30));
    }
    return found;
}

// Each tick falls within a wait, so steps written after a wait show only in the next report: the
// resize after the first wait is seen at 2000, the removal after the second at 3000.
TEST(SimSetup, TheProgramFindsTheMachineTheScenarioDescribes) {
    Ran r = run(
        "windows C:\\WINDOWS\n"
        "drive C free 33554432\n"
        "drive D invalid\n"
        "file C:\\WINDOWS\\WIN386.SWP size 1048576 hidden system\n"
        "profile C:\\WINDOWS\\SYSTEM.INI\n"
        "    [386enh]\n"
        "    PagingDrive=D:\n"
        "ppi 96\n"
        "answer-all OK\n"
        "start\n"
        "wait 1000\n"
        "size C:\\WINDOWS\\WIN386.SWP 2097152\n"
        "free C 1000\n"
        "drive D free 5\n"
        "wait 1000\n"
        "remove C:\\WINDOWS\\WIN386.SWP\n"
        "free C invalid\n"
        "wait 1000\n",
        reporter);
    EXPECT_EQ(r.status, sim::status_ok) << r.err;
    // Attribute 6 is hidden (2) plus system (4), and it survives the resize. An invalid drive
    // reads as -1. The backslashes are doubled twice, once for C++ and once because the transcript
    // escapes them.
    std::vector<std::string> expected = {
        "     0 dir C:\\\\WINDOWS; swap found 1048576 attr 6; C: 33554432; D: -1; paging D:; ppi 96",
        "  1000 dir C:\\\\WINDOWS; swap found 1048576 attr 6; C: 33554432; D: -1; paging D:; ppi 96",
        "  2000 dir C:\\\\WINDOWS; swap found 2097152 attr 6; C: 1000; D: 5; paging D:; ppi 96",
        "  3000 dir C:\\\\WINDOWS; swap missing 0 attr 0; C: -1; D: 5; paging D:; ppi 96",
    };
    EXPECT_EQ(reports(r.out), expected) << r.out;
}

// 8589934592 is 2 to the 33rd; the program is told 2147483647, the largest signed 32-bit value.
TEST(SimSetup, FreeSpaceBeyondWhatDosCarriesIsClamped) {
    Ran r = run("drive C free 8589934592\nanswer OK\nstart\n", reporter);
    // Fatal, because the next line indexes the first report.
    ASSERT_EQ(reports(r.out).size(), 1u) << r.out;
    EXPECT_NE(reports(r.out)[0].find("C: 2147483647;"), std::string::npos) << r.out;
}

TEST(SimSetup, AStepTheMachineCannotTakeStopsTheRunWithItsLine) {
    Ran r = run("answer-all OK\nstart\nwait 10\nsize C:\\NOWHERE.SWP 5\nwait 10\n", reporter);
    EXPECT_EQ(r.status, sim::status_bad_scenario);
    EXPECT_EQ(r.err, "t.scn:4: there is no file C:\\NOWHERE.SWP to resize\n");
    EXPECT_NE(r.out.find("    10 ms  scenario stopped: there is no file C:\\NOWHERE.SWP to resize\n    10 ms  exit code 0\n"),
              std::string::npos)
        << r.out;
    // C:\A is already a file and cannot also be a folder. This fails during set-up, so the
    // transcript stays empty.
    Ran through = run("file C:\\A size 1\nfile C:\\A\\B size 1\nstart\n", reporter);
    EXPECT_EQ(through.status, sim::status_bad_scenario);
    EXPECT_EQ(through.err, "t.scn:2: cannot make the file C:\\A\\B\n");
    EXPECT_EQ(through.out, "");
}

// A top-level form of the class library, painted in one colour.
class ShotForm : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    // The base class fills in the parameters first, then the style is replaced. A bare popup has
    // no frame or caption, so the picture is exactly the size given to SetBounds.
    void CreateParams(TCreateParams& params) override {
        TCustomControl::CreateParams(params);
        params.Style = WS_POPUP | WS_VISIBLE;
        params.WinClassName = "ShotForm";
    }
};

int shot_program() {
    ShotForm form(nullptr);
    form.SetName("Form1");
    // Colours hold red in the lowest byte, so this is red.
    form.SetColor(TColor(0x0000FF));
    form.SetBounds(10, 20, 40, 30);
    form.HandleNeeded();
    // The step "snapshot active" needs an active window to find.
    SetActiveWindow(form.Handle());
    MSG msg{};
    while (GetMessage(&msg, HWND{}, 0, 0)) DispatchMessage(&msg);
    return 0;
}

struct PngHeader {
    bool signature = false;
    unsigned width = 0, height = 0;
};

// A PNG opens with an 8-byte signature, then the header chunk's length and type, so width starts
// at byte 16 and height at 20, highest byte first. A width of 40 is 0, 0, 0, 40. A file shorter
// than 24 bytes fails the read and leaves signature false.
PngHeader read_png_header(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char b[24] = {};
    in.read(reinterpret_cast<char*>(b), sizeof b);
    PngHeader h;
    h.signature = in && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
    h.width = unsigned(b[16]) << 24 | unsigned(b[17]) << 16 | unsigned(b[18]) << 8 | b[19];
    h.height = unsigned(b[20]) << 24 | unsigned(b[21]) << 16 | unsigned(b[22]) << 8 | b[23];
    return h;
}

class SimSnapshot : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of this run's own: two builds' suites may run at once on one machine.
        std::string pattern = (fs::temp_directory_path() /
                               ("brindlow-sim-test-" +
                                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-XXXXXX"))
                                  .string();
        // mkdtemp replaces the X's in place, so folder is taken from pattern only after it
        // succeeds.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(SimSnapshot, FormAndActiveWindowAreWrittenInsideTheOutputFolder) {
    Ran r = run("start\nsnapshot Form1 form.png\nsnapshot active shots/active.png\n", shot_program, folder);
    EXPECT_EQ(r.status, sim::status_ok) << r.out;
    EXPECT_NE(r.out.find("     0 ms  snapshot of Form1 40x30 written to form.png\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("     0 ms  snapshot of the active window 40x30 written to shots/active.png\n"),
              std::string::npos)
        << r.out;
    for (const char* name : {"form.png", "shots/active.png"}) {
        PngHeader h = read_png_header(folder / name);
        EXPECT_TRUE(h.signature) << name;
        EXPECT_EQ(h.width, 40u) << name;
        EXPECT_EQ(h.height, 30u) << name;
    }
    // Counts the files in subfolders too, so anything left over beside the two pictures fails the
    // test.
    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder)) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);
}

// The failed snapshot does not stop the scenario, which still reaches its end; only the final
// status tells of it.
TEST_F(SimSnapshot, MissingWindowFailsTheRunButNotTheProgram) {
    Ran r = run("start\nsnapshot Form9 none.png\n", shot_program, folder);
    EXPECT_EQ(r.status, sim::status_failed);
    EXPECT_NE(r.out.find("     0 ms  snapshot of Form9: no such window\n     0 ms  scenario done"), std::string::npos)
        << r.out;
    EXPECT_TRUE(fs::is_empty(folder));
}

int hidden_shot_program() {
    ShotForm form(nullptr);
    form.SetName("Form1");
    form.SetBounds(10, 20, 40, 30);
    form.HandleNeeded();
    // ShotForm is created visible by its style, so it has to be hidden after the handle exists.
    ShowWindow(form.Handle(), SW_HIDE);
    MSG msg{};
    while (GetMessage(&msg, HWND{}, 0, 0)) DispatchMessage(&msg);
    return 0;
}

// A hidden window holds no pixels of its own: it is painted into its picture, and the line says so.
TEST_F(SimSnapshot, HiddenWindowIsPaintedIntoItsPicture) {
    Ran r = run("start\nsnapshot Form1 hidden.png\n", hidden_shot_program, folder);
    EXPECT_EQ(r.status, sim::status_ok) << r.out;
    EXPECT_NE(
        r.out.find("     0 ms  snapshot of Form1 40x30 written to hidden.png: hidden, painted as it would show\n"),
        std::string::npos)
        << r.out;
    PngHeader h = read_png_header(folder / "hidden.png");
    EXPECT_TRUE(h.signature);
    EXPECT_EQ(h.width, 40u);
    EXPECT_EQ(h.height, 30u);
}

TEST_F(SimSnapshot, UnwritableFileIsReported) {
    // A regular file holds the name that the picture's folder would need, so that folder cannot be
    // made.
    std::ofstream(folder / "blocker") << "a file where a folder should be";
    Ran r = run("start\nsnapshot Form1 blocker/form.png\n", shot_program, folder);
    EXPECT_EQ(r.status, sim::status_failed);
    EXPECT_NE(r.out.find("snapshot of Form1: blocker/form.png could not be written\n"), std::string::npos) << r.out;
}

TEST_F(SimSnapshot, ScenarioFileThatCannotBeReadOrParsedRunsNothing) {
    std::ostringstream out, err;
    int status = sim::run_scenario_file(folder / "missing.scn", {}, shot_program, out, err);
    EXPECT_EQ(status, sim::status_bad_scenario);
    EXPECT_EQ(err.str(), (folder / "missing.scn").string() + ": cannot be read\n");
    std::ofstream(folder / "bad.scn") << "start\nwait 10\nsnapshot Form1 ../escape.png\n";
    std::ostringstream out2, err2;
    status = sim::run_scenario_file(folder / "bad.scn", {}, shot_program, out2, err2);
    EXPECT_EQ(status, sim::status_bad_scenario);
    EXPECT_EQ(err2.str(), (folder / "bad.scn").string() + ":3: snapshot: \"../escape.png\" leaves the output folder\n");
    // Neither attempt wrote a transcript; both errors went to the error stream alone.
    EXPECT_EQ(out.str() + out2.str(), "");
}

TEST(SimCompare, FirstDifferenceShowsContextAndBothLines) {
    EXPECT_EQ(sim::first_difference("a\nb\n", "a\nb\n"), "");
    EXPECT_EQ(sim::first_difference("1\n2\n3\n4\n5\n", "1\n2\n3\n4\nX\n"),
              "--- expected\n+++ actual\n@@ line 5 @@\n 2\n 3\n 4\n-5\n+X\n");
    EXPECT_EQ(sim::first_difference("a\n", "a\nb\n"),
              "--- expected\n+++ actual\n@@ line 2 @@\n a\n-(end of the expected transcript)\n+b\n");
}

}  // namespace
