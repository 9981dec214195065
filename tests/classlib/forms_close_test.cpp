// Closing a form: the close query, the actions OnClose chooses, WM_CLOSE, Release, and the main
// form whose closing ends the program.
#include "tests/classlib/forms_fixture.h"

namespace {

using forms_test::FormsTest;
using forms_test::TPlainForm;

// Answers the close events as the test sets them and counts what ran.
class TClosing : public TForm {
public:
    // Binds the handlers to this object, so every TClosing answers for itself without the test
    // wiring it up.
    explicit TClosing(TComponent* owner) : TForm(owner, classlib::create_new) {
        SetOnCloseQuery(TCloseQueryEvent::bind<&TClosing::FormCloseQuery>(this));
        SetOnClose(TCloseEvent::bind<&TClosing::FormClose>(this));
        SetOnDestroy(TNotifyEvent::bind<&TClosing::FormDestroy>(this));
    }
    const char* ClassName() const override { return "TClosing"; }
    void FormCloseQuery(TObject*, bool& can_close) {
        ++queries;
        can_close = allow;
    }
    void FormClose(TObject*, TCloseAction& action) {
        // Keeps the action the form proposed before replacing it with the test's choice. A value
        // still at -1 means OnClose did not run.
        action_seen = action;
        action = action_given;
    }
    void FormDestroy(TObject*) { ++*destroyed; }

    bool allow = true;
    TCloseAction action_given = caHide;
    int action_seen = -1;
    int queries = 0;
    // Points at the fixture's counter, which outlives the form. It must be set before the form is
    // destroyed, because FormDestroy writes through it unchecked.
    int* destroyed = nullptr;
};

// main is created first and so becomes the main form. form is a second one, whose closing must not
// end the program.
class FormClose : public FormsTest {
protected:
    int destroyed = 0;
    TPlainForm* main = nullptr;
    TClosing* form = nullptr;

    void SetUp() override {
        Application->CreateForm(main);
        Application->CreateForm(form);
        form->destroyed = &destroyed;
        form->Show();
    }
    // Looks for WM_QUIT without taking it out of the queue, so asking does not change the answer.
    bool quit_posted() {
        MSG msg;
        return PeekMessage(&msg, HWND{}, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
    }
};

TEST_F(FormClose, ARefusedQueryLeavesEverythingAsItWas) {
    form->allow = false;
    form->Close();
    EXPECT_EQ(form->queries, 1);
    EXPECT_EQ(form->action_seen, -1) << "OnClose does not run";
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_FALSE(quit_posted());
}

// Each action gets a form of its own. caFree expects the window still shown right after Close,
// because the freeing waits for the message loop.
TEST_F(FormClose, TheActionStartsAsHideAndOnCloseDecides) {
    struct Case {
        TCloseAction action;
        machine::Visibility visibility;
        bool freed;
    } cases[] = {
        {caNone, machine::Visibility::shown, false},
        {caHide, machine::Visibility::hidden, false},
        {caMinimize, machine::Visibility::minimized, false},
        {caFree, machine::Visibility::shown, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << int(c.action));
        TClosing* f = nullptr;
        Application->CreateForm(f);
        f->destroyed = &destroyed;
        f->Show();
        // Kept apart because f may be freed by the pump, while the handle can still be asked
        // about.
        HWND window = f->Handle();
        f->action_given = c.action;
        // Deleting the form at the end of the previous turn also counted, so the counter starts
        // again here.
        destroyed = 0;
        f->Close();
        EXPECT_EQ(f->action_seen, caHide);
        EXPECT_EQ(shown(window).visibility, c.visibility);
        EXPECT_EQ(destroyed, 0) << "nothing is freed inside Close";
        pump();
        EXPECT_EQ(destroyed, c.freed ? 1 : 0);
        EXPECT_EQ(IsWindow(window) != 0, !c.freed);
        EXPECT_FALSE(quit_posted()) << "not the main form";
        // After caFree the pump has already freed the form, and deleting it again would be a
        // double free.
        if (!c.freed) delete f;
    }
}

TEST_F(FormClose, WmCloseRunsTheCloseRules) {
    form->action_given = caHide;
    SendMessage(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(form->queries, 1);
    EXPECT_TRUE(IsWindow(form->Handle())) << "the window is not destroyed as DefWindowProc would";
    EXPECT_FALSE(form->Visible());
}

// Here the TClosing is created first, which makes it the main form.
class MainFormClose : public FormsTest {
protected:
    int destroyed = 0;
    TClosing* first = nullptr;
    void SetUp() override {
        Application->CreateForm(first);
        first->destroyed = &destroyed;
        first->Show();
    }
};

// One form serves all four actions, which works because closing the main form neither hides nor
// frees it.
TEST_F(MainFormClose, AnyActionButNoneEndsTheProgramAndLeavesTheFormAlone) {
    for (TCloseAction action : {caHide, caMinimize, caFree, caNone}) {
        SCOPED_TRACE(testing::Message() << "action " << int(action));
        first->action_given = action;
        first->Close();
        MSG msg;
        // Removed this time, so that one action's quit is not counted for the next and the pump
        // below does not meet it. That is also why Terminated() stays false.
        bool quit = PeekMessage(&msg, HWND{}, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
        EXPECT_EQ(quit, action != caNone);
        pump();
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(shown(first->Handle()).visibility, machine::Visibility::shown);
        EXPECT_FALSE(Application->Terminated());
    }
}

// A form that closes itself from OnCreate is not the main form yet: its caFree frees it later,
// and Application loses the main form it had for a moment.
class TGivesUp : public TForm {
public:
    explicit TGivesUp(TComponent* owner) : TForm(owner, classlib::create_new) {
        SetOnCreate(TNotifyEvent::bind<&TGivesUp::FormCreate>(this));
        SetOnClose(TCloseEvent::bind<&TGivesUp::FormClose>(this));
    }
    // Runs while CreateForm is still at work, so the form closes before its creator has it back.
    void FormCreate(TObject*) { Close(); }
    void FormClose(TObject*, TCloseAction& action) {
        action = caFree;
        // Ends the Run that the test starts afterwards.
        Application->Terminate();
    }
};

class EarlyClose : public FormsTest {};

TEST_F(EarlyClose, ClosingInOnCreateFreesTheFormThroughThePostedRelease) {
    TGivesUp* gives_up = nullptr;
    Application->CreateForm(gives_up);
    // The form still exists at this point, because caFree has only posted its release.
    EXPECT_EQ(Application->MainForm(), gives_up);
    // Handles the posted release. From here on gives_up points at a freed form and must not be
    // used.
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_EQ(Screen->FormCount(), 0);
}

}  // namespace
