// The scenario runner on a stand-in program: tray actions, message-box answers, keys, clicks, the end of a run and its transcript lines.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "sim/Compare.h"
#include "sim/Runner.h"
#include "controls/W95Meter.h"
#include "system/classlib/Controls.h"
#include "system/classlib/Menus.h"
#include "system/classlib/Timer.h"
#include "system/runtime/ExitProc.h"
#include "system/win16/UserIcons.h"
#include "system/win16/User.h"
#include "tray/Call32.h"
#include "tray/TrayIcon.h"

namespace {


// Stands for a label: the runner follows components by class name.
class StandInLabel : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    // The Form1.Label1 lines in the transcripts depend on this text, not on the name of the C++
    // type.
    const char* ClassName() const override { return "TLabel"; }
};

// A top-level window of the class library, owned by the application window.
class StandInForm : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Must be set before the window is created, because CreateParams reads it at that moment.
    HWND owner_window{};

protected:
    // The base class fills in everything first; the form then replaces only style, parent and
    // window class.
    void CreateParams(TCreateParams& params) override {
        TCustomControl::CreateParams(params);
        // Of the base style only WS_VISIBLE survives, so the form is a top-level pop-up with a
        // caption that still respects SetVisible.
        params.Style = WS_POPUP | WS_CAPTION | (params.Style & WS_VISIBLE);
        params.WndParent = owner_window;
        params.WinClassName = "StandInForm";
    }
};

// The program: starts minimized, and at its first tick hides everything and adds its icon. Each
// tick adds 10 to the meter. Left click shows the form, right click asks "Go on?" (No ends with
// 3), middle click ends with 0, a double click with 7; 'm' typed into the form opens a pop-up menu
// ("&Hide", "E&xit", which ends with 5), other characters go onto the label; Button1 hides the
// form; a refused timer is shown in a box.
class StandIn {
public:
    // Covers the program's whole life in one call and returns the code given to PostQuitMessage.
    // Everything is set up before the message loop, since the handlers use the members freely.
    int run() {
        Call32Init();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "StandInApp";
        RegisterClass(&wc);
        app_ = CreateWindow("StandInApp", "Stand-in", WS_POPUP, 0, 0, 0, 0, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
        // The transcripts print this window as "application", not by its caption.
        win16::set_application_window(app_);
        ShowWindow(app_, SW_SHOWMINNOACTIVE);

        form_ = std::make_unique<StandInForm>(nullptr);
        form_->SetName("Form1");
        form_->SetCaption("Stand-in form");
        form_->owner_window = app_;
        form_->SetVisible(false);
        form_->SetBounds(200, 100, 288, 176);
        // The constructor argument makes the form the owner of the meter, while SetParent
        // separately decides the window it appears in. The label and the button follow the same
        // pattern.
        meter_ = new TW95Meter(form_.get());
        meter_->SetName("Win95Gauge1");
        meter_->SetParent(form_.get());
        meter_->SetBounds(25, 50, 230, 21);
        meter_->SetSegmentWidth(6);
        label_ = new StandInLabel(form_.get());
        label_->SetName("Label1");
        label_->SetParent(form_.get());
        label_->SetBounds(25, 30, 41, 16);
        label_->SetCaption("0 %");
        button_ = new TCustomControl(form_.get());
        button_->SetName("Button1");
        button_->SetParent(form_.get());
        button_->SetBounds(115, 135, 70, 31);
        button_->SetOnClick(TNotifyEvent::bind<&StandIn::ButtonClick>(this));
        form_->SetOnKeyPress(TKeyPressEvent::bind<&StandIn::KeyPress>(this));
        menu_ = new TPopupMenu(form_.get());
        menu_->SetName("PopupMenu1");
        // Items appear in the order of the calls below. Hide shares its handler with Button1.
        auto item = [this](const char* caption, TNotifyEvent click) {
            auto* i = new TMenuItem(form_.get());
            i->SetCaption(caption);
            i->SetOnClick(click);
            menu_->Items()->Add(i);
        };
        item("&Hide", TNotifyEvent::bind<&StandIn::ButtonClick>(this));
        item("E&xit", TNotifyEvent::bind<&StandIn::ExitClick>(this));
        tray_ = new TTrayIcon(form_.get());
        tray_->SetName("TrayIcon1");
        tray_->SetOnClick(TMouseEvent::bind<&StandIn::TrayClick>(this));
        tray_->SetOnDblClick(TMouseEvent::bind<&StandIn::TrayDblClick>(this));
        // The window has to exist before it can be shown minimized, and by now owner_window,
        // caption and bounds are all in place.
        form_->HandleNeeded();
        ShowWindow(form_->Handle(), SW_SHOWMINNOACTIVE);
        timer_ = new TTimer(form_.get());
        timer_->SetName("Timer1");
        // Kept off until the handler is attached and then switched on inside the try block, so
        // that a refused timer arrives there as an exception.
        timer_->SetEnabled(false);
        timer_->SetOnTimer(TNotifyEvent::bind<&StandIn::Tick>(this));
        try {
            timer_->SetEnabled(true);
        } catch (const Exception& e) {
            // This box opens before the message loop below has started, so a scenario that refuses
            // the timer gives its answer above start.
            MessageBox(HWND{}, e.Message().c_str(), "Stand-in", MB_OK | MB_ICONHAND);
        }

        MSG msg{};
        // GetMessage returns 0 for the quit message, which ends the loop and leaves the exit code
        // in wParam.
        while (GetMessage(&msg, HWND{}, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // The form goes first and takes its components along, which is where the NIM_DELETE line
        // at the end of a transcript comes from; the application window and the exit procedures
        // follow.
        form_.reset();
        DestroyWindow(app_);
        RunExitProcs();
        return int(Integer(msg.wParam));
    }

private:
    void Tick(TObject*) {
        if (first_) {
            first_ = false;
            // Both calls fall within one tick, and the transcript shows only where they end:
            // hidden.
            ShowWindow(app_, SW_MINIMIZE);
            ShowWindow(app_, SW_HIDE);
        }
        // The other values follow from this one. The first tick gives "10 %", Left 35 and ICON_1,
        // the second "20 %", Left 45 and ICON_2.
        percent_ += 10;
        meter_->SetPercent(Integer(percent_));
        label_->SetCaption(ShortString(std::to_string(percent_) + " %"));
        label_->SetLeft(25 + percent_);
        // The tip changes before the icon does. That is why the transcripts of the second tick
        // show "at 20 %" beside ICON_1; swapping the two steps could change the expected lines.
        tray_->SetTip(ShortString("at " + std::to_string(percent_) + " %"));
        std::string icon = "ICON_" + std::to_string(percent_ / 10);
        tray_->Icon()->SetHandle(LoadIcon(HINSTANCE{}, icon.c_str()));
        // Comes last so that the first tick adds the icon once, with picture and tip already set.
        // On later ticks it is enabled already, and no further line appears.
        tray_->SetEnabled(true);
    }
    void TrayClick(TObject*, TMouseButton button, TShiftState, Integer, Integer) {
        if (button == mbLeft) {
            ShowWindow(form_->Handle(), SW_SHOWNORMAL);
            // Gives the form the keyboard, so that later key and type steps reach its handler.
            SetFocus(form_->Handle());
        } else if (button == mbRight) {
            // The handler stays inside MessageBox until the box closes, while the scenario's steps
            // go on. Only No ends the program; any other result returns to the loop.
            if (MessageBox(HWND{}, "Go on?", "Stand-in", MB_YESNO | MB_ICONQUESTION) == IDNO) PostQuitMessage(3);
        } else {
            PostQuitMessage(0);
        }
    }
    void TrayDblClick(TObject*, TMouseButton, TShiftState, Integer, Integer) { PostQuitMessage(7); }
    void ButtonClick(TObject*) { ShowWindow(form_->Handle(), SW_HIDE); }
    void ExitClick(TObject*) { PostQuitMessage(5); }
    void KeyPress(TObject*, char& key) {
        // The fixed position shows up in the transcript as "shown at 300,300".
        if (key == 'm') menu_->Popup(300, 300);
        else label_->SetCaption(ShortString(label_->Caption().str() + key));
    }

    HWND app_{};
    // The one owning pointer. It is released by hand in run, before the application window is
    // destroyed.
    std::unique_ptr<StandInForm> form_;
    // This and the plain pointers below belong to the form and must not be used once it is gone.
    TW95Meter* meter_ = nullptr;
    StandInLabel* label_ = nullptr;
    TCustomControl* button_ = nullptr;
    TTrayIcon* tray_ = nullptr;
    TPopupMenu* menu_ = nullptr;
    TTimer* timer_ = nullptr;
    // Makes sure that the application window is hidden on the first tick only.
    bool first_ = true;
    int percent_ = 0;
};

// A new object for each run, so the percentage starts at 0 every time.
int run_stand_in() {
    StandIn program;
    return program.run();
}


// A status of -1 means that the scenario never ran. Tests also build one by hand around a piece of
// a transcript, because expect_transcript takes this type.
struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

// Parses and runs one scenario and collects both output streams. A text that does not parse is a
// failure of the test itself and leaves the status at -1. A test may pass another program in place
// of the usual one.
Ran run(const std::string& text, const std::function<int()>& program = run_stand_in) {
    Ran r;
    auto parsed = sim::parse_scenario(text, "t.scn");
    if (auto* e = std::get_if<sim::ParseError>(&parsed)) {
        ADD_FAILURE() << e->describe();
        return r;
    }
    std::ostringstream out, err;
    r.status = sim::run_scenario(std::get<sim::Scenario>(parsed), sim::RunOptions{}, program, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Looks at the transcript alone; the status has to be checked by the test. The whole text is
// printed on failure, because the first difference rarely explains itself.
void expect_transcript(const std::string& expected, const Ran& r) {
    std::string diff = sim::first_difference(expected, r.out);
    EXPECT_TRUE(diff.empty()) << diff << "\nwhole transcript:\n" << r.out;
}

}  // namespace

namespace {

// The first click comes before any tick, when there is no icon yet, and is noted without failing
// the run. The wait ends exactly on the first tick of the 1000 ms timer, so the second click finds
// the icon. Steps are echoed behind a > sign without their trailing comment, and the time is
// right-aligned in six columns.
TEST(SimRunner, StartUpFirstTickAndLeftClickMakeTheTranscript) {
    Ran r = run(
        "start\n"
        "tray click left at 900 750   # nothing to click yet\n"
        "wait 1000\n"
        "tray click left at 900 750\n"
        "click Button1\n");
    EXPECT_EQ(r.status, sim::status_ok) << r.err;
    expect_transcript(R"(     0 ms  start
     0 ms  window application minimized task-bar
     0 ms  window "Stand-in form" minimized
     0 ms  Form1.Win95Gauge1 Percent 0, 0 segments lit
     0 ms  Form1.Label1 Caption "0 %", Left 25
     0 ms  Form1.Timer1 Interval 1000, enabled
     0 ms  > tray click left at 900 750
     0 ms  no icon in the notification area
     0 ms  > wait 1000
  1000 ms  window application hidden
  1000 ms  Shell_NotifyIcon NIM_ADD flags NIF_MESSAGE|NIF_ICON|NIF_TIP icon ICON_1 tip "at 10 %" -> TRUE
  1000 ms  Form1.Win95Gauge1 Percent 10, 3 segments lit
  1000 ms  Form1.Label1 Caption "10 %", Left 35
  1000 ms  > tray click left at 900 750
  1000 ms  window "Stand-in form" shown
  1000 ms  > click Button1
  1000 ms  window "Stand-in form" hidden
  1000 ms  scenario done: the runner posts the quit message
  1000 ms  Shell_NotifyIcon NIM_DELETE flags NIF_MESSAGE|NIF_ICON|NIF_TIP icon ICON_1 tip "at 10 %" -> TRUE
  1000 ms  exit code 0
)", r);
}

// Only the lines after `from` (a step's echo), up to and without the line holding `to`.
std::string between(const std::string& out, const std::string& from, const std::string& to = "exit code") {
    std::size_t a = out.find(from);
    // Returned in place of a transcript, so that the comparison fails and says what was missing.
    if (a == std::string::npos) return "(no line with " + from + ")";
    a = out.find('\n', a) + 1;
    std::size_t b = out.find(to, a);
    // Steps back from the match to the start of its line, so that line is left out. Without a
    // match the rest of the text is taken, which is what tests want when they pass "no-such-line".
    b = b == std::string::npos ? out.size() : out.rfind('\n', b) + 1;
    return out.substr(a, b - a);
}

// Ticks fall due at 1000 and 2000 ms; the third, at 3000, lies beyond the wait. Cutting at
// "scenario done" keeps the lines of the shutdown out of the comparison.
TEST(SimRunner, LaterTicksFollowTheirTimersOnTheVirtualClock) {
    Ran r = run("start\nwait 2500\n");
    EXPECT_EQ(r.status, sim::status_ok);
    expect_transcript(R"(  1000 ms  window application hidden
  1000 ms  Shell_NotifyIcon NIM_ADD flags NIF_MESSAGE|NIF_ICON|NIF_TIP icon ICON_1 tip "at 10 %" -> TRUE
  1000 ms  Form1.Win95Gauge1 Percent 10, 3 segments lit
  1000 ms  Form1.Label1 Caption "10 %", Left 35
  2000 ms  Shell_NotifyIcon NIM_MODIFY flags NIF_MESSAGE|NIF_ICON|NIF_TIP icon ICON_1 tip "at 20 %" -> TRUE
  2000 ms  Form1.Win95Gauge1 Percent 20, 6 segments lit
  2000 ms  Form1.Label1 Caption "20 %", Left 45
)", Ran{0, between(r.out, "> wait 2500", "scenario done"), ""});
}

// The answer is given before the box exists and is used when it opens. No makes the program post
// 3, and expect-exit itself leaves no line in the transcript.
TEST(SimRunner, AnsweredBoxIsShownWithItsAnswerAndItsBeep) {
    Ran r = run("start\nwait 1000\nanswer No\ntray click right at 900 750\nexpect-exit\n");
    EXPECT_EQ(r.status, sim::status_ok) << r.out;
    expect_transcript(R"(  1000 ms  beep MB_ICONQUESTION
  1000 ms  message box "Stand-in": "Go on?" MB_YESNO|MB_ICONQUESTION
  1000 ms  message box "Stand-in" answered No
  1000 ms  Shell_NotifyIcon NIM_DELETE flags NIF_MESSAGE|NIF_ICON|NIF_TIP icon ICON_1 tip "at 10 %" -> TRUE
  1000 ms  window "Stand-in form" hidden
  1000 ms  exit code 3
)", Ran{0, between(r.out, "> tray click right", "no-such-line"), ""});
}

// One answer-all serves two boxes, at 1000 and at 2000 ms. Yes keeps the program running, so the
// timer ticks in between.
TEST(SimRunner, AnswerAllAnswersEveryBox) {
    Ran r = run("start\nwait 1000\nanswer-all Yes\ntray click right at 900 750\nwait 1000\ntray click right at 900 750\n");
    EXPECT_EQ(r.status, sim::status_ok) << r.out;
    expect_transcript(R"(  1000 ms  > tray click right at 900 750
  1000 ms  beep MB_ICONQUESTION
  1000 ms  message box "Stand-in": "Go on?" MB_YESNO|MB_ICONQUESTION
  1000 ms  message box "Stand-in" answered Yes
  1000 ms  > wait 1000
  2000 ms  Shell_NotifyIcon NIM_MODIFY flags NIF_MESSAGE|NIF_ICON|NIF_TIP icon ICON_1 tip "at 20 %" -> TRUE
  2000 ms  Form1.Win95Gauge1 Percent 20, 6 segments lit
  2000 ms  Form1.Label1 Caption "20 %", Left 45
  2000 ms  > tray click right at 900 750
  2000 ms  beep MB_ICONQUESTION
  2000 ms  message box "Stand-in": "Go on?" MB_YESNO|MB_ICONQUESTION
  2000 ms  message box "Stand-in" answered Yes
)", Ran{0, between(r.out, "> answer-all Yes", "scenario done"), ""});
}

// The clock and the steps go on while the box is open: the wait moves the time to 1500 ms, and the
// click finds the box's button by its caption, ampersand included.
TEST(SimRunner, BoxWithoutAnswerWaitsForTheScenarioToClickOrType) {
    Ran r = run("start\nwait 1000\ntray click right at 900 750\nwait 500\nclick \"&No\"\nexpect-exit\n");
    EXPECT_EQ(r.status, sim::status_ok) << r.out;
    expect_transcript(R"(  1000 ms  beep MB_ICONQUESTION
  1000 ms  message box "Stand-in": "Go on?" MB_YESNO|MB_ICONQUESTION
  1000 ms  > wait 500
  1500 ms  > click "&No"
  1500 ms  message box "Stand-in" answered No
  1500 ms  Shell_NotifyIcon NIM_DELETE flags NIF_MESSAGE|NIF_ICON|NIF_TIP icon ICON_1 tip "at 10 %" -> TRUE
  1500 ms  window "Stand-in form" hidden
  1500 ms  exit code 3
)", Ran{0, between(r.out, "> tray click right", "no-such-line"), ""});
    // An answer given after the box has opened closes it at once.
    Ran late = run("start\nwait 1000\ntray click right at 900 750\nanswer No\nexpect-exit\n");
    EXPECT_EQ(late.status, sim::status_ok) << late.out;
    EXPECT_NE(late.out.find("> answer No\n  1000 ms  message box \"Stand-in\" answered No\n"), std::string::npos) << late.out;
    // A button that the box lacks is only noted. The box stays open, and the next answer still
    // reaches it.
    Ran wrong = run("start\nwait 1000\ntray click right at 900 750\nanswer Retry\nanswer Yes\n");
    EXPECT_NE(wrong.out.find("> answer Retry\n  1000 ms  the open message box has no Retry button\n"), std::string::npos) << wrong.out;
    EXPECT_NE(wrong.out.find("> answer Yes\n  1000 ms  message box \"Stand-in\" answered Yes\n"), std::string::npos) << wrong.out;
    // The first button, Yes, is selected to begin with; Right moves on to No and Enter presses it.
    Ran keyed = run("start\nwait 1000\ntray click right at 900 750\nkey Right\nkey Enter\nexpect-exit\n");
    EXPECT_EQ(keyed.status, sim::status_ok) << keyed.out;
    EXPECT_NE(keyed.out.find("answered No"), std::string::npos) << keyed.out;
}

// The quit message closes the box without a choice. Exit code 0 shows that the program did not
// take this for No, which would have ended it with 3.
TEST(SimRunner, BoxStillOpenWhenTheScenarioEndsIsClosedByTheQuitMessage) {
    Ran r = run("start\nwait 1000\ntray click right at 900 750\n");
    EXPECT_EQ(r.status, sim::status_ok) << r.out;
    expect_transcript(R"(  1000 ms  beep MB_ICONQUESTION
  1000 ms  message box "Stand-in": "Go on?" MB_YESNO|MB_ICONQUESTION
  1000 ms  scenario done: the runner posts the quit message
  1000 ms  message box "Stand-in" answered none (the program was told to end)
  1000 ms  Shell_NotifyIcon NIM_DELETE flags NIF_MESSAGE|NIF_ICON|NIF_TIP icon ICON_1 tip "at 10 %" -> TRUE
  1000 ms  window "Stand-in form" hidden
  1000 ms  exit code 0
)", Ran{0, between(r.out, "> tray click right", "no-such-line"), ""});
}

// Each exit code belongs to one handler branch, so the code alone proves which event arrived: 0
// for a middle click, 7 for a double click with either button.
TEST(SimRunner, ButtonsOfTheTrayIconReachTheProgram) {
    struct Case {
        const char* step;
        const char* exit;
    } cases[] = {{"tray click middle at 1 2", "exit code 0"},
                 {"tray double-click right at 1 2", "exit code 7"},
                 {"tray double-click left at 1 2", "exit code 7"}};
    for (const Case& c : cases) {
        Ran r = run(std::string("start\nwait 1000\n") + c.step + "\nexpect-exit\n");
        EXPECT_EQ(r.status, sim::status_ok) << c.step << "\n" << r.out;
        EXPECT_NE(r.out.find(std::string("  1000 ms  ") + c.exit + "\n"), std::string::npos) << c.step << "\n" << r.out;
    }
    // Press and release as separate steps make one click, and it counts at the release: 1000 + 10
    // gives 1010 ms.
    Ran pressed = run("start\nwait 1000\ntray press middle at 1 2\nwait 10\ntray release middle at 1 2\nexpect-exit\n");
    EXPECT_NE(pressed.out.find("  1010 ms  exit code 0"), std::string::npos) << pressed.out;
}

// The left click comes first because the form must be shown and have the focus. Typed characters
// are appended to the "10 %" already on the label, Shift+D arrives as a capital, and m opens the
// menu whose second item ends with 5.
TEST(SimRunner, KeysAndTextGoToTheActiveForm) {
    Ran r = run("start\nwait 1000\ntray click left at 1 2\ntype \"ab C\"\nkey Shift+D\ntype m\nmenu \"E&xit\"\nexpect-exit\n");
    EXPECT_EQ(r.status, sim::status_ok) << r.out;
    expect_transcript(R"(  1000 ms  Form1.Label1 Caption "10 %ab C", Left 35
  1000 ms  > key Shift+D
  1000 ms  Form1.Label1 Caption "10 %ab CD", Left 35
  1000 ms  > type m
  1000 ms  window pop-up menu shown at 300,300
  1000 ms  > menu "E&xit"
  1000 ms  window pop-up menu hidden
  1000 ms  Shell_NotifyIcon NIM_DELETE flags NIF_MESSAGE|NIF_ICON|NIF_TIP icon ICON_1 tip "at 10 %" -> TRUE
  1000 ms  window "Stand-in form" hidden
  1000 ms  exit code 5
)", Ran{0, between(r.out, "> type", "no-such-line"), ""});
}

// A missing control costs a note in the transcript but leaves the status at status_ok.
TEST(SimRunner, ClickOnAMissingControlIsNotedAndTheRunGoesOn) {
    Ran r = run("start\nwait 1000\nclick Button1\ntray click left at 1 2\nclick Button9\n");
    EXPECT_EQ(r.status, sim::status_ok) << r.out;
    EXPECT_NE(r.out.find("> click Button9\n  1000 ms  the active form has no control Button9\n"), std::string::npos) << r.out;
}

// At 10 ms nothing has asked the program to end. The runner then ends it with a quit message, but
// the run counts as failed all the same.
TEST(SimRunner, ExpectExitWhileTheProgramRunsFails) {
    Ran r = run("start\nwait 10\nexpect-exit\n");
    EXPECT_EQ(r.status, sim::status_failed);
    EXPECT_NE(r.out.find("    10 ms  the program is still running; the runner posts the quit message\n    10 ms  window"), std::string::npos) << r.out;
}

TEST(SimRunner, ProgramThatEndsWithStepsLeftFails) {
    Ran r = run("start\nwait 1000\ntray click middle at 1 2\nwait 10\n");
    EXPECT_EQ(r.status, sim::status_failed);
    EXPECT_NE(r.out.find("  1000 ms  exit code 0\n  1000 ms  the program ended before line 4: wait 10\n"), std::string::npos) << r.out;
}

// The transcript has no line for the form and none for a quit message: the program stops before
// its form is shown, and expect-exit accepts that.
TEST(SimRunner, WithoutThunksTheProgramEndsAtOnceThroughHalt) {
    Ran r = run("no-thunks\nstart\nexpect-exit\n");
    EXPECT_EQ(r.status, sim::status_ok) << r.out;
    expect_transcript(R"(     0 ms  start
     0 ms  window application minimized task-bar
     0 ms  exit code 0
)", r);
}

// The answer stands above start because the box opens during start-up. With no timer running,
// three seconds pass without a tick: the meter stays at 0, no icon is added, so none is deleted,
// and the application window is hidden only at the very end.
TEST(SimRunner, RefusedTimerReachesTheProgram) {
    Ran r = run("refuse-timers 1\nanswer OK\nstart\nwait 3000\n");
    EXPECT_EQ(r.status, sim::status_ok) << r.out;
    expect_transcript(R"(     0 ms  window application minimized task-bar
     0 ms  window "Stand-in form" minimized
     0 ms  beep MB_ICONHAND
     0 ms  message box "Stand-in": "Not enough timers available" MB_OK|MB_ICONHAND
     0 ms  message box "Stand-in" answered OK
     0 ms  Form1.Win95Gauge1 Percent 0, 0 segments lit
     0 ms  Form1.Label1 Caption "0 %", Left 25
     0 ms  Form1.Timer1 Interval 1000, enabled, no timer running
     0 ms  > wait 3000
  3000 ms  scenario done: the runner posts the quit message
  3000 ms  window "Stand-in form" hidden
  3000 ms  window application hidden
)", Ran{0, between(r.out, "start", "exit code"), ""});
}

// The middle click is the proof: without an icon it would hit nothing, the program would run on,
// and expect-exit would make the run fail.
TEST(SimRunner, TrayHostRestartShowsTheIconAgain) {
    Ran r = run("start\nwait 1000\ntray restart-host\ntray click middle at 1 2\nexpect-exit\n");
    EXPECT_EQ(r.status, sim::status_ok) << r.out;
}

// This program drops the result of GetMessage and so never leaves its loop. The runner must notice
// that and come back by itself, with a failed status and no exit code line.
TEST(SimRunner, ProgramThatIgnoresTheQuitMessageIsReportedAsWaitingForEver) {
    Ran r = run("start\nwait 10\n", [] {
        MSG msg;
        for (;;) GetMessage(&msg, HWND{}, 0, 0);
        // Never reached; it gives the lambda its int return type.
        return 0;
    });
    EXPECT_EQ(r.status, sim::status_failed);
    expect_transcript(R"(     0 ms  start
     0 ms  > wait 10
    10 ms  scenario done: the runner posts the quit message
    10 ms  the program waits for ever: its loop did not end on the quit message
)", r);
}

// Three menu steps in turn: no menu open, a menu without the item, then the item itself. The
// failed second step leaves the menu open, so the third still works, closing the menu before its
// handler hides the form.
TEST(SimRunner, MenuStepNeedsAnOpenMenuWithThatItem) {
    Ran r = run("start\nwait 1000\ntray click left at 1 2\nmenu \"&Hide\"\ntype m\nmenu \"&Show\"\nmenu \"&Hide\"\n");
    EXPECT_EQ(r.status, sim::status_ok) << r.out;
    EXPECT_NE(r.out.find("> menu \"&Hide\"\n  1000 ms  no pop-up menu is open\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> menu \"&Show\"\n  1000 ms  the open menu has no item &Show\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("> menu \"&Hide\"\n  1000 ms  window pop-up menu hidden\n  1000 ms  window \"Stand-in form\" hidden\n"), std::string::npos) << r.out;
}

}  // namespace
