// The shell's mouse messages on the tray icon as the component's events: mapping, press-and-release, self-freeing.
#include <string>
#include <vector>

#include "system/win16/User.h"
#include "tests/tray/trayicon_fixture.h"

namespace trayicon_test {
namespace {

// Each event as one line, e.g. "Click 0 10,20"; a wrong sender or a non-empty Shift shows in it.
struct Recorder {
    // Stays null until attach() sets it. Events are compared with it by address.
    const TObject* expected_sender = nullptr;
    std::vector<std::string> log;

    // The four handlers below differ only in the name they pass here. Suffixes appear just for
    // unexpected values, so a plain expected line also asserts the right sender and an empty
    // shift.
    void add(const char* name, TObject* sender, TMouseButton button, TShiftState shift, Integer x, Integer y) {
        std::string line = std::string(name) + " " + std::to_string(int(button)) + " " + std::to_string(x) + "," +
                           std::to_string(y);
        if (sender != expected_sender) line += " (other sender)";
        if (shift != 0) line += " shift " + std::to_string(int(shift));
        log.push_back(line);
    }
    void Down(TObject* s, TMouseButton b, TShiftState sh, Integer x, Integer y) { add("Down", s, b, sh, x, y); }
    void Up(TObject* s, TMouseButton b, TShiftState sh, Integer x, Integer y) { add("Up", s, b, sh, x, y); }
    void Click(TObject* s, TMouseButton b, TShiftState sh, Integer x, Integer y) { add("Click", s, b, sh, x, y); }
    void DblClick(TObject* s, TMouseButton b, TShiftState sh, Integer x, Integer y) { add("DblClick", s, b, sh, x, y); }

    // The bound events hold this recorder's address, so it must stay in place while events can
    // arrive. A handler set after this call replaces the one bound here.
    void attach(TTrayIcon& tray) {
        expected_sender = &tray;
        tray.SetOnMouseDown(TMouseEvent::bind<&Recorder::Down>(this));
        tray.SetOnMouseUp(TMouseEvent::bind<&Recorder::Up>(this));
        tray.SetOnClick(TMouseEvent::bind<&Recorder::Click>(this));
        tray.SetOnDblClick(TMouseEvent::bind<&Recorder::DblClick>(this));
    }
};

using TrayIconEvents = TrayIconTest;

// ---- the mapping of the shell's mouse message, sent straight to the hidden window ----------------

struct MappingCase {
    LPARAM lparam;
    const char* expected;  // "" for no event
    friend void PrintTo(const MappingCase& c, std::ostream* os) { *os << "lParam " << c.lparam << " -> \"" << c.expected << "\""; }
};

class TrayIconMapping : public TrayIconTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(TrayIconMapping, LowWordOfLParamNamesTheEventAndButton) {
    TTrayIcon tray(nullptr);
    Recorder r;
    r.attach(tray);
    // The message carries no position, so the event reports the cursor's. The point also has to
    // differ from 0,0: a fresh component takes a release there for a click, and case 514 expects
    // "Up" alone.
    SetCursorPos(3, 4);
    // wParam is the icon's id and is not looked at.
    EXPECT_EQ(SendMessage(tray.WindowHandle(), 1124, 7, GetParam().lparam), 0);
    std::vector<std::string> want;
    // An empty string stands for no event, so the wanted log is empty too, not one blank line.
    if (*GetParam().expected) want.push_back(GetParam().expected);
    EXPECT_EQ(r.log, want) << "lParam " << GetParam().lparam;
}

// The values run in threes per button: down, up, double click. For 518, 518 - 513 = 5, which is
// button 1 (5 / 3) and the third kind (remainder 2). 512 and 522 lie just outside the range.
// MAKELONG(513, 1) is 66049 and still means "Down 0", because the high word is ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, TrayIconMapping,
    ::testing::Values(MappingCase{513, "Down 0 3,4"}, MappingCase{514, "Up 0 3,4"}, MappingCase{515, "DblClick 0 3,4"},
                      MappingCase{516, "Down 1 3,4"}, MappingCase{517, "Up 1 3,4"}, MappingCase{518, "DblClick 1 3,4"},
                      MappingCase{519, "Down 2 3,4"}, MappingCase{520, "Up 2 3,4"}, MappingCase{521, "DblClick 2 3,4"},
                      MappingCase{512, ""}, MappingCase{522, ""}, MappingCase{0, ""},
                      MappingCase{MAKELONG(513, 1), "Down 0 3,4"}));

TEST_F(TrayIconEvents, OtherMessagesGetTheDefaultAnswer) {
    TTrayIcon tray(nullptr);
    Recorder r;
    r.attach(tray);
    // The text is kept only if the hidden window passes messages it does not handle to the default
    // procedure.
    ASSERT_TRUE(SetWindowText(tray.WindowHandle(), "kept"));
    char text[16] = {};
    GetWindowText(tray.WindowHandle(), text, sizeof text);
    EXPECT_STREQ(text, "kept");
    // 1125 is one above the callback message. Its lParam would mean a left press, so an empty log
    // shows that the message number is checked first.
    EXPECT_EQ(SendMessage(tray.WindowHandle(), 1125, 0, 513), 0);
    EXPECT_TRUE(r.log.empty());
}

// ---- sequences through the shell, each step handled before the next -----------------------------

enum class Step { press, release, double_click };
// Leaving the button out of a table row means the left one.
struct Input {
    Step step;
    int x, y;
    machine::MouseButton button = machine::MouseButton::left;
};
struct SequenceCase {
    const char* name;
    std::vector<Input> inputs;
    std::vector<std::string> expected;
    friend void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }
};

class TrayIconSequences : public TrayIconTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(TrayIconSequences, RaiseTheEventsInOrder) {
    TTrayIcon tray(nullptr);
    Recorder r;
    r.attach(tray);
    // Enabling adds the icon to the area; only then is there an entry for key(tray) to press.
    tray.SetEnabled(true);
    auto& area = machine.tray();
    for (const Input& in : GetParam().inputs) {
        switch (in.step) {
            case Step::press: area.tray_press(key(tray), in.x, in.y, in.button); break;
            case Step::release: area.tray_release(key(tray), in.x, in.y, in.button); break;
            case Step::double_click: area.tray_double_click(key(tray), in.x, in.y, in.button); break;
        }
        // Handling each step at once matters because events read the cursor at that moment; a
        // later step would already have moved it.
        machine.pump();
    }
    EXPECT_EQ(r.log, GetParam().expected);
}

using machine::MouseButton;
// A click is a release at the remembered press position, and each release resets that position. So
// in DoubleClick the first "Up" gives a click, while the last one finds the position reset and
// gives none. The button is not compared: MixedButtons presses with 1, releases with 0 and gets
// "Click 0". Before any press the position is 0,0, so a lone release there counts as a click.
INSTANTIATE_TEST_SUITE_P(
    Table, TrayIconSequences,
    ::testing::Values(
        SequenceCase{"Click", {{Step::press, 10, 20}, {Step::release, 10, 20}}, {"Down 0 10,20", "Up 0 10,20", "Click 0 10,20"}},
        SequenceCase{"MiddleClick",
                     {{Step::press, 10, 20, MouseButton::middle}, {Step::release, 10, 20, MouseButton::middle}},
                     {"Down 2 10,20", "Up 2 10,20", "Click 2 10,20"}},
        // The moved release resets the press position, so coming back to it is no click either.
        SequenceCase{"MovedClick",
                     {{Step::press, 10, 20}, {Step::release, 30, 40}, {Step::release, 10, 20}},
                     {"Down 0 10,20", "Up 0 30,40", "Up 0 10,20"}},
        SequenceCase{"DoubleClick",
                     {{Step::double_click, 10, 20}},
                     {"Down 0 10,20", "Up 0 10,20", "Click 0 10,20", "DblClick 0 10,20", "Up 0 10,20"}},
        SequenceCase{"RightDoubleClick",
                     {{Step::double_click, 7, 8, MouseButton::right}},
                     {"Down 1 7,8", "Up 1 7,8", "Click 1 7,8", "DblClick 1 7,8", "Up 1 7,8"}},
        SequenceCase{"MixedButtons",
                     {{Step::press, 5, 6, MouseButton::right}, {Step::release, 5, 6, MouseButton::left}},
                     {"Down 1 5,6", "Up 0 5,6", "Click 0 5,6"}},
        SequenceCase{"ReleaseAtOriginWithoutPress", {{Step::release, 0, 0}}, {"Up 0 0,0", "Click 0 0,0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The position is the cursor's when the message is handled, not where the button went.
TEST_F(TrayIconEvents, PositionIsTheCursorsWhenTheMessageIsHandled) {
    TTrayIcon tray(nullptr);
    Recorder r;
    r.attach(tray);
    tray.SetEnabled(true);
    machine.tray().tray_press(key(tray), 10, 20);
    // The press is posted but not yet handled, so moving the cursor now changes the position that
    // its event reports.
    SetCursorPos(50, 60);
    machine.pump();
    machine.tray().tray_release(key(tray), 10, 20);
    // Needed a second time, since tray_release puts the cursor back at 10,20. Press and release
    // are then both handled at 50,60, which makes a click.
    SetCursorPos(50, 60);
    machine.pump();
    EXPECT_EQ(r.log, (std::vector<std::string>{"Down 0 50,60", "Up 0 50,60", "Click 0 50,60"}));
}

// ---- the main window's double click frees the component from inside its handler -----------------

struct Closer {
    // Closer holds the only pointer to the component, and free_and_nil clears it, so a null here
    // later shows that the handler ran.
    TTrayIcon* tray = nullptr;
    Recorder* recorder = nullptr;
    void DblClick(TObject* s, TMouseButton b, TShiftState sh, Integer x, Integer y) {
        // Recorded first, while the sender still exists.
        recorder->DblClick(s, b, sh, x, y);
        // The component is destroyed while its own event is being raised, so it must not touch its
        // members once this handler returns.
        free_and_nil(tray);
    }
};

TEST_F(TrayIconEvents, FreeingTheComponentFromItsDoubleClickHandler) {
    Recorder r;
    Closer closer{new TTrayIcon(nullptr), &r};
    r.attach(*closer.tray);
    // Comes after attach(), which would otherwise put the recorder's own double-click handler
    // back.
    closer.tray->SetOnDblClick(TMouseEvent::bind<&Closer::DblClick>(&closer));
    closer.tray->SetTip("shown");
    closer.tray->SetEnabled(true);
    // Read in advance, because the component can no longer be asked for its window after the pump.
    HWND window = closer.tray->WindowHandle();
    // Posts all four messages before any is handled. The third one frees the component with the
    // fourth still waiting.
    machine.tray().tray_double_click(key(*closer.tray), 10, 20);
    machine.pump();
    EXPECT_EQ(closer.tray, nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(machine.tray().tray_shown().empty());
    // One add and one delete: the tip was written while the icon was hidden, so it caused no
    // message of its own.
    EXPECT_EQ(messages(calls()), (std::vector<DWORD>{0, 2}));
    // The shell's last release finds no window any more.
    EXPECT_EQ(r.log, (std::vector<std::string>{"Down 0 10,20", "Up 0 10,20", "Click 0 10,20", "DblClick 0 10,20"}));
}

}  // namespace
}  // namespace trayicon_test
