// The console notification area: one line per change of picture or tip, named after the program's icon resource, and the one notice when there is no display.
#include "system/drivers/host/ConsoleTray.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "launcher/HostMachine.h"
#include "system/win16/UserIcons.h"
#include "system/win16/ShellPicture.h"
#include "tests/support/HeadlessTest.h"

namespace {

// Feeds icon states and a message box to the console tray, which writes its lines to one temporary
// file and its notice to another, then compares the text read back. Reading flushes and rewinds
// first, so it returns everything written since the file was made. The last test builds a whole
// host machine instead, which is handed no streams, and so catches the process's own standard
// error.
std::string read_all(FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string out;
    char chunk[256];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, f)) out.append(chunk, n);
    return out;
}

// Builds a tray state from an icon resource name and a tip; a null name leaves the picture fields
// at their defaults.
machine::TrayIconInfo info_of(const char* picture, const std::string& tip) {
    machine::TrayIconInfo info;
    if (picture) {
        info.has_picture = true;
        info.picture = win16::tray_picture_of(LoadIcon(HINSTANCE{}, picture));
    }
    info.tip = tip;
    return info;
}

// The fixture owns both streams and closes them after the test body, when the tray that writes to
// them is already gone. Temporary files from tmpfile vanish on closing.
class ConsoleLines : public HeadlessTest {
protected:
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    ~ConsoleLines() override {
        std::fclose(out);
        std::fclose(err);
    }
};

TEST_F(ConsoleLines, EachChangeIsOneLineWithTheTime) {
    host::ConsoleTray tray("brindlow: no X display (test)", out, err);
    machine::TrayIconId id{0x21, 0};
    tray.icon_added(id, info_of("ICON_9", "disk space used by swap file: 12.3 MB (45 %)"));
    tray.icon_changed(id, info_of("ICON_9", "disk space used by swap file: 12.4 MB (45 %)"));
    tray.icon_changed(id, info_of("ICON_10", "disk space used by swap file: 12.4 MB (45 %)"));
    tray.icon_changed(id, info_of("ICON_10", "disk space used by swap file: 12.4 MB (45 %)"));  // nothing new
    // The tip comes in as a single Windows-1252 byte and is expected on the console as UTF-8.
    tray.icon_changed(id, info_of("ICON_11", "caf\xe9"));
    tray.icon_removed(id);
    std::string text = read_all(out);
    // The time varies from run to run, so only the second group, the text after it, is compared.
    std::regex line(R"((\d\d:\d\d:\d\d) (.*)\n)");
    std::vector<std::string> bodies;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) bodies.push_back((*it)[2]);
    // Five calls that add or change make four lines: each names just the part that differs from
    // the state before, and the repeated state prints nothing.
    EXPECT_EQ(bodies, (std::vector<std::string>{
                          "tray: picture ICON_9, tip disk space used by swap file: 12.3 MB (45 %)",
                          "tray: tip disk space used by swap file: 12.4 MB (45 %)",
                          "tray: picture ICON_10",
                          "tray: picture ICON_11, tip caf\u00e9",
                          "tray: icon removed",
                      }))
        << text;
    EXPECT_EQ(read_all(err), "brindlow: no X display (test)\n");
}

TEST_F(ConsoleLines, APictureOfNoResourceIsDescribed) {
    host::ConsoleTray tray({}, out, err);
    machine::TrayIconInfo info = info_of("ICON_9", "x");
    // Flips the lowest bit of each colour in one pixel, enough for the picture to match no icon
    // resource, so it is described by its size.
    info.picture.argb[0] ^= 0x010101;
    tray.icon_added({1, 0}, info);
    EXPECT_NE(read_all(out).find("tray: picture 32x32 (no resource of the program), tip x\n"), std::string::npos);
    EXPECT_EQ(read_all(err), "");
}

TEST_F(ConsoleLines, TheNoticeComesOnceAtTheFirstWait) {
    host::ConsoleTray tray("brindlow: no X display (test)", out, err);
    // The tray has no descriptor to watch; it joins the wait only to get its notice out.
    EXPECT_EQ(tray.prepare_wait().fd, -1);
    tray.prepare_wait();
    EXPECT_EQ(read_all(err), "brindlow: no X display (test)\n");
}

TEST_F(ConsoleLines, ABoxTakesItsDefaultButton) {
    host::ConsoleTray tray({}, out, err);
    host::ConsoleDisplay display(tray);
    machine::MessageBoxInfo box{7, 0, "Error calling 32 bit function, continue?", "Call32", MB_YESNO | MB_DEFBUTTON2};
    // With Yes and No, the second button is No, whose value IDNO is the 7 in the printed line.
    EXPECT_EQ(display.message_box_opened(box), IDNO);
    EXPECT_NE(read_all(out).find("box: Call32: Error calling 32 bit function, continue? (answered 7)\n"),
              std::string::npos);
}

// The host machine on a display that nobody serves falls back to the console and says so once.
TEST(ConsoleFallback, ADisplayThatCannotBeReachedGivesTheConsoleAndOneLine) {
    // Copied because setenv may invalidate the pointer from getenv; the flag beside it tells an
    // unset variable from an empty one.
    std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    bool had = std::getenv("DISPLAY") != nullptr;
    setenv("DISPLAY", ":59999", 1);  // no server listens there: its socket is absent
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    // Keeps a duplicate of the real standard error so that it can be put back after descriptor 2
    // is pointed at the capture file.
    int keep = dup(2);
    dup2(fileno(capture), 2);
    std::string err;
    {
        // The inner scope destroys the machine while the capture is still in place, so anything it
        // prints on the way out is compared too.
        launcher::HostSetup setup;
        setup.disk.drives['C'] = "/";
        setup.disk.windows_folder = "/tmp";
        launcher::HostMachine m(setup);
        EXPECT_EQ(m.desktop(), nullptr);
        // Both deadlines have already come, so neither call sleeps for long; the second one shows
        // that the notice is not repeated.
        m.clock().wait_until(m.clock().now());
        m.clock().wait_until(m.clock().now());
        std::fflush(stderr);
    }
    dup2(keep, 2);
    close(keep);
    err = read_all(capture);
    std::fclose(capture);
    // Later tests in this process must see the environment as it was, including a variable that
    // was not set at all.
    if (had) {
        setenv("DISPLAY", saved.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
#ifdef BRINDLOW_HAVE_X11
    const char* reason = "cannot open display :59999";
#else
    const char* reason = "this build has no X11 driver";
#endif
    EXPECT_EQ(err, std::string("brindlow: no X display (") + reason +
                       "); the tray icon is shown on standard output\n");
}

}  // namespace
