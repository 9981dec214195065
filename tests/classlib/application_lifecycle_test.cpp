// The application: CreateForm and the main form, Run's showing of a minimized program, the
// application window and the task bar, and the forms' ending.
#include "tests/classlib/forms_fixture.h"
#include "system/classlib/Timer.h"
#include "system/runtime/ExitProc.h"
#include "system/win16/Gdi.h"

namespace {

using forms_test::FormsTest;
using forms_test::TPlainForm;

// The application is taken through its life here: forms are created, the loop runs, and everything
// is freed when it ends. The small form classes record what they could see at each stage, namely
// the program's variable, the main form and the order of destruction, and the tests read the
// records afterwards. Window states come from the headless display. Run frees the forms before it
// returns, so whatever concerns a living form has to be noted while the loop is still running or
// kept outside the form.
class TFirst;
// Stands for a program's global form variable. It outlives a test, so tests that use it clear it
// first.
TFirst* First = nullptr;

// Reads its own variable in OnCreate, as the program's FormCreate reads Form1.
class TFirst : public TForm {
public:
    explicit TFirst(TComponent* owner) : TForm(owner, classlib::create_new) {
        // Runs before CreateForm has returned, so this is null unless the variable was set ahead
        // of the constructor.
        seen_in_constructor = First;
        SetOnCreate(TNotifyEvent::bind<&TFirst::FormCreate>(this));
    }
    const char* ClassName() const override { return "TFirst"; }
    void FormCreate(TObject*) {
        seen_in_create = First;
        main_during_create = Application->MainForm();
    }
    TFirst* seen_in_constructor = nullptr;
    TFirst* seen_in_create = nullptr;
    // Starts at an address no form can have, so that a null found later proves FormCreate ran and
    // saw no main form.
    TCustomForm* main_during_create = reinterpret_cast<TCustomForm*>(1);
};

// Never finishes construction: it leaves either by Halt or by a library error, as the flag says.
class TFailing : public TForm {
public:
    explicit TFailing(TComponent* owner) : TForm(owner, classlib::create_new) {
        if (halt) Halt(3);
        throw EReadError("damaged");
    }
    // Static, because CreateForm makes the object and a test cannot pass it anything. It keeps its
    // value between tests, so each one sets it.
    static inline bool halt = false;
};

class ApplicationLife : public FormsTest {};

TEST_F(ApplicationLife, CreateFormSetsTheVariableBeforeTheConstructorRuns) {
    First = nullptr;
    Application->CreateForm(First);
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->seen_in_constructor, First);
    EXPECT_EQ(First->seen_in_create, First);
}

TEST_F(ApplicationLife, TheFirstFormBecomesMainFormOnceOnCreateHasRun) {
    First = nullptr;
    Application->CreateForm(First);
    EXPECT_EQ(First->main_during_create, nullptr);
    EXPECT_EQ(Application->MainForm(), First);
    // A second form does not take over the role.
    TFirst* second = nullptr;
    Application->CreateForm(second);
    EXPECT_EQ(Application->MainForm(), First);
    delete First;
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(ApplicationLife, AFailingConstructorClearsTheVariableAndFreesTheMemory) {
    // Starts non-null so that the null afterwards must come from CreateForm.
    TFailing* failing = reinterpret_cast<TFailing*>(0x1);
    TFailing::halt = false;
    EXPECT_THROW(Application->CreateForm(failing), EReadError);
    EXPECT_EQ(failing, nullptr);
    // The half-built form had already been given its owner, so both lists must have dropped it
    // again.
    EXPECT_EQ(Screen->FormCount(), 0);
    EXPECT_EQ(Application->ComponentCount(), 0);
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(ApplicationLife, HaltInsideTheConstructorPassesThroughUntouched) {
    TFailing* failing = nullptr;
    TFailing::halt = true;
    try {
        Application->CreateForm(failing);
        FAIL() << "Halt did not come out";
    } catch (const HaltRequested& halt) {
        EXPECT_EQ(halt.code, 3);
    }
    EXPECT_EQ(failing, nullptr);
    EXPECT_TRUE(machine.display().open_boxes().empty());
    // A halt is not an error to report, so there is neither a box nor a beep.
    EXPECT_EQ(machine.display().beeps().size(), 0u) << "no error box came up";
}

TEST_F(ApplicationLife, RunShowsAMinimizedMainFormWithoutActivatingItBesideTheTaskBarEntry) {
    Application->SetTitle("Brindlow");
    TPlainForm* main = nullptr;
    Application->CreateForm(main);
    main->SetCaption("Brindlow");
    main->SetWindowState(wsMinimized);
    // Fetched before Run, because the form is gone by the time Run returns.
    HWND main_window = main->Handle(), app_window = Application->Handle();
    machine::WindowState main_state, app_state;
    HWND active_then{};
    // Looks at the windows from inside the loop, while they still exist, and then ends it.
    machine.clock().set_idle([&] {
        main_state = shown(main_window);
        app_state = shown(app_window);
        active_then = GetActiveWindow();
        Application->Terminate();
        return true;
    });
    Application->Run();
    EXPECT_EQ(main_state.visibility, machine::Visibility::minimized);
    EXPECT_FALSE(main_state.active);
    // The task bar entry belongs to the application window, so the form must not add a second one.
    EXPECT_FALSE(main_state.in_task_bar);
    EXPECT_EQ(main_state.title, "Brindlow");
    EXPECT_EQ(active_then, HWND{});
    EXPECT_EQ(app_state.visibility, machine::Visibility::shown);
    EXPECT_TRUE(app_state.in_task_bar);
    EXPECT_EQ(app_state.title, "Brindlow");
    // The application window is shown yet has no width. It is there for the entry and has nothing
    // to see.
    EXPECT_EQ(app_state.bounds.right - app_state.bounds.left, 0);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(ApplicationLife, MinimizingTheApplicationWindowHidesTheFormsAndHidingItEndsTheTaskBarEntry) {
    TPlainForm* main = nullptr;
    Application->CreateForm(main);
    main->SetWindowState(wsMinimized);
    HWND app_window = Application->Handle();
    ShowWindow(app_window, SW_SHOWNA);
    main->Show();
    // The forms' windows are hidden along with it, while the entry stays so that the user can get
    // back.
    ShowWindow(app_window, SW_MINIMIZE);
    EXPECT_EQ(shown(main->Handle()).visibility, machine::Visibility::hidden);
    EXPECT_TRUE(shown(app_window).in_task_bar);
    ShowWindow(app_window, SW_HIDE);
    EXPECT_FALSE(shown(app_window).in_task_bar);
    for (const auto& [id, state] : machine.display().windows())
        EXPECT_FALSE(state.in_task_bar) << "window " << id << " " << headless::describe(state);
    // Visible is the form's own wish and stays true although its window is hidden, which lets a
    // later restore bring it back.
    EXPECT_TRUE(main->Visible());
}

TEST_F(ApplicationLife, RestoringFromTheTaskBarBringsTheMainFormOutOfItsIcon) {
    TPlainForm* main = nullptr;
    Application->CreateForm(main);
    main->SetWindowState(wsMinimized);
    ShowWindow(Application->Handle(), SW_SHOWNA);
    main->Show();
    // The command arrives at the application window, but it is the minimized main form that has to
    // open.
    SendMessage(Application->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(shown(main->Handle()).visibility, machine::Visibility::shown);
    SendMessage(Application->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(shown(Application->Handle()).visibility, machine::Visibility::minimized);
    EXPECT_EQ(shown(main->Handle()).visibility, machine::Visibility::hidden);
    // The second time the form is hidden rather than minimized, and restoring must bring it back
    // from there too.
    SendMessage(Application->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(shown(main->Handle()).visibility, machine::Visibility::shown);
}

// Records the order the forms go in, and holds a timer and a font of its own.
class TLogged : public TForm {
public:
    // The log is written during destruction, so it must outlive the form.
    TLogged(TComponent* owner, std::vector<int>* log, int id) : TForm(owner, classlib::create_new), id_(id) {
        SetOnDestroy(TNotifyEvent::from(log, [](void* l, TObject* sender) {
            static_cast<std::vector<int>*>(l)->push_back(static_cast<TLogged*>(sender)->id_);
        }));
        auto* timer = new TTimer(this);
        // With a handler the timer really takes a USER timer, which the test can then look for
        // after the form has gone.
        timer->SetOnTimer(TNotifyEvent::from(nullptr, [](void*, TObject*) {}));
        (void)Font()->Handle();
    }
    int id_;
};

TEST_F(ApplicationLife, WhenRunEndsTheFormsGoNewestFirstWithTheirWindowsTimersAndFonts) {
    // Taken before any form exists, so that the fonts made by the forms are in the difference.
    int gdi_before = win16::gdi_object_count();
    std::vector<int> log;
    // Made directly and not through CreateForm, so AfterConstruction has to be called by hand, and
    // none of the three becomes the main form.
    for (int id : {1, 2, 3}) (new TLogged(Application, &log, id))->AfterConstruction();
    TPlainForm* main = nullptr;
    Application->CreateForm(main);
    main->Show();
    // Makes sure there is a timer to lose, or the -1 expected below would mean nothing.
    ASSERT_GT(win16::next_timer_deadline(), -1);
    // Terminated before it starts, Run still does its clearing up, which is the part under test.
    Application->Terminate();
    Application->Run();
    // Created as 1, 2, 3 and destroyed as 3, 2, 1. The main form keeps no log.
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(Application->ComponentCount(), 0);
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_EQ(win16::next_timer_deadline(), -1);
    EXPECT_EQ(win16::gdi_object_count(), gdi_before);
    HWND order[8];
    EXPECT_EQ(win16::top_level_windows(order, 8), 1) << "only the application window is left";
}

struct QuitCase {
    int exit_code_before, quit_code, exit_code_after;
};
class ApplicationQuit : public FormsTest, public ::testing::WithParamInterface<QuitCase> {
protected:
    // ExitCode is global, so a code left behind would reach the following tests.
    void TearDown() override { ExitCode = 0; }
};

// The desktop's driver ends the loop with quit code 1 when its display goes away; the loop used
// to drop the code, so a program that lost its desktop ended as if the user had chosen to.
TEST_P(ApplicationQuit, TheQuitCodeThatEndsTheLoopBecomesTheExitCodeUnlessItIsZero) {
    const QuitCase& c = GetParam();
    ExitCode = c.exit_code_before;
    TPlainForm* main = nullptr;
    Application->CreateForm(main);
    // The message already waits when Run starts, so the loop ends on it.
    PostQuitMessage(c.quit_code);
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(ExitCode, c.exit_code_after);
}

// The last case is the exception to the rule: a quit code of 0 leaves the 2 that was set earlier,
// where 1 and 3 replace the 0.
INSTANTIATE_TEST_SUITE_P(Codes, ApplicationQuit,
                         ::testing::Values(QuitCase{0, 0, 0}, QuitCase{0, 1, 1}, QuitCase{0, 3, 3}, QuitCase{2, 0, 2}));

TEST_F(ApplicationLife, RunWithoutAMainFormReturnsAtOnce) {
    Application->Run();
    // Nothing was terminated, since without a main form the loop is not entered.
    EXPECT_FALSE(Application->Terminated());
}

}  // namespace
