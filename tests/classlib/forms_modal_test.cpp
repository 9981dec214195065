// ShowModal: the windows it disables, the nested loop with timers going on, how it ends (a button's
// ModalResult, the title bar, the application told to end) and the error of a second showing.
#include "tests/classlib/forms_fixture.h"
#include "system/classlib/Timer.h"
#include "system/classlib/UtilWindow.h"
#include "system/drivers/headless/HeadlessInput.h"
#include "system/win16/UserDriver.h"

namespace {

using forms_test::FormsTest;
using forms_test::TPlainForm;
using forms_test::TPushButton;

// The tests show a form modally on the headless machine and steer it from inside its nested loop,
// since ShowModal holds the caller until the showing ends. Two helpers reach into that loop:
// when_idle runs one step when it waits, and tick_every calls on_tick at each timer tick, where
// tests branch on the size of ticks. SetUp leaves main visible and dialog hidden, as a modal
// showing needs. What a step sees goes into locals that are checked after ShowModal returns, and
// tests driven by ticks give the clock time with allow beforehand.
class ShowModal : public FormsTest {
protected:
    TPlainForm* main = nullptr;
    TPlainForm* dialog = nullptr;
    // The clock's reading at each tick. Its size also serves as the step number in on_tick, so the
    // first call sees 1.
    std::vector<machine::Millis> ticks;
    std::function<void()> on_tick;

    void SetUp() override {
        Application->SetTitle("Brindlow");
        Application->CreateForm(main);
        Application->CreateForm(dialog);
        dialog->SetBorderStyle(bsDialog);
        // Only main is shown. ShowModal throws for a form that is already visible, so dialog has
        // to stay hidden until a test shows it.
        main->Show();
    }
    // A timer of the main form, as the program's monitoring timer is.
    TTimer* tick_every(Cardinal ms) {
        auto* timer = new TTimer(main);
        timer->SetInterval(ms);
        // The lambda captures nothing; the fixture travels as the event's untyped pointer and is
        // cast back inside.
        timer->SetOnTimer(TNotifyEvent::from(this, [](void* self, TObject*) {
            auto* t = static_cast<ShowModal*>(self);
            t->ticks.push_back(t->machine.clock().now());
            if (t->on_tick) t->on_tick();
        }));
        return timer;
    }
    // Runs step the next time the loop waits, and wakes the loop afterwards.
    void when_idle(std::function<void()> step) {
        // The hook takes itself off before the step, so the step happens once however often the
        // loop waits. The posted WM_NULL does nothing by itself, but it gives the loop a message
        // to wake for, after which it can notice the result that the step has set.
        machine.clock().set_idle([this, step] {
            machine.clock().set_idle({});
            step();
            PostMessage(HWND{}, WM_NULL, 0, 0);
            return true;
        });
    }
};

TEST_F(ShowModal, DisablesTheVisibleWindowsOnlyAndGivesEverythingBackAfterwards) {
    auto* hidden_form = classlib::make_form<TPlainForm>(Application);
    // Makes the window without showing the form, so there is a real handle to ask whether it was
    // disabled.
    hidden_form->HandleNeeded();
    HWND tray_like = AllocateHWnd(TWndMethod{});
    // SW_SHOWNA makes the application's window visible, and so one of those to be disabled,
    // without taking the activation from main; the assertion below relies on that.
    ShowWindow(Application->Handle(), SW_SHOWNA);
    ASSERT_EQ(GetActiveWindow(), main->Handle());
    struct During {
        bool main, app, hidden_form, tray_like, dialog, dialog_active;
    } during{};
    // The flags have to be read inside the loop, because ShowModal enables the windows again
    // before it returns.
    when_idle([&] {
        during = {IsWindowEnabled(main->Handle()) != 0, IsWindowEnabled(Application->Handle()) != 0,
                  IsWindowEnabled(hidden_form->Handle()) != 0, IsWindowEnabled(tray_like) != 0,
                  IsWindowEnabled(dialog->Handle()) != 0, GetActiveWindow() == dialog->Handle()};
        dialog->SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_FALSE(during.main);
    EXPECT_FALSE(during.app);
    EXPECT_TRUE(during.hidden_form);
    EXPECT_TRUE(during.tray_like);
    EXPECT_TRUE(during.dialog);
    EXPECT_TRUE(during.dialog_active);
    EXPECT_TRUE(IsWindowEnabled(main->Handle()));
    EXPECT_TRUE(IsWindowEnabled(Application->Handle()));
    EXPECT_FALSE(dialog->Visible());
    EXPECT_EQ(shown(dialog->Handle()).visibility, machine::Visibility::hidden);
    EXPECT_EQ(GetActiveWindow(), main->Handle());
    DeallocateHWnd(tray_like);
}

TEST_F(ShowModal, TimersTickInsideTheNestedLoop) {
    tick_every(100);
    // The fifth tick, at 500, sets the result. The clock may run to 10000, so a loop that
    // overlooked the result would add a 600 to the list.
    on_tick = [&] {
        if (ticks.size() == 5) dialog->SetModalResult(mrCancel);
    };
    machine.clock().allow(10000);
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(ticks, (std::vector<machine::Millis>{100, 200, 300, 400, 500}));
}

TEST_F(ShowModal, AButtonsClickEndsItWithTheButtonsModalResult) {
    auto* ok = forms_test::put<TPushButton>(dialog, 80, 70, 65, 29);
    ok->result = mrOk;
    int closes = 0;
    dialog->SetOnClose(TCloseEvent::from(&closes, [](void* n, TObject*, TCloseAction&) { ++*static_cast<int*>(n); }));
    // The step only clicks and never sets the dialog's result, so the mrOk below can only have
    // come from the button. The point 10, 10 lies within its 65 by 29 area.
    when_idle([&] {
        POINT p = headless::screen_point(ok->Handle(), 10, 10);
        headless::click(p.x, p.y);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(ok->clicks, 1);
    EXPECT_EQ(closes, 1) << "the close rules run as the showing ends";
}

TEST_F(ShowModal, ARefusedCloseQueryKeepsTheDialogUp) {
    int asked = 0;
    dialog->SetOnCloseQuery(TCloseQueryEvent::from(&asked, [](void* n, TObject*, bool& can_close) {
        // Counts first and compares afterwards: the first query gives 1 > 1 and is refused, the
        // second gives 2 > 1 and is allowed.
        can_close = ++*static_cast<int*>(n) > 1;
    }));
    bool up_after_refusal = false;
    tick_every(100);
    on_tick = [&] {
        if (ticks.size() == 1) dialog->SetModalResult(mrOk);
        else if (ticks.size() == 2) {
            // Read before the result is set again. A refused close must have put ModalResult back
            // to mrNone, or the loop would have nothing to wait for.
            up_after_refusal = dialog->Visible() && dialog->ModalResult() == mrNone;
            dialog->SetModalResult(mrOk);
        }
    };
    machine.clock().allow(10000);
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(up_after_refusal);
}

TEST_F(ShowModal, ClosingThroughTheTitleBarCountsAsCancel) {
    when_idle([&] { win16::deliver_window_command(Word(dialog->Handle()), SC_CLOSE); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
}

TEST_F(ShowModal, AQuitEndsTheNestedLoopAsCancelAndThenTheProgramsLoop) {
    TModalResult result = -1;
    tick_every(100);
    on_tick = [&] {
        std::size_t tick = ticks.size();
        // This call stays inside tick 1's handler while its own loop delivers tick 2. Terminate
        // there ends the inner loop first, so result is stored before Run gets control back.
        if (tick == 1) result = dialog->ShowModal();
        else if (tick == 2) Application->Terminate();
    };
    machine.clock().allow(10000);
    Application->Run();
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(ticks, (std::vector<machine::Millis>{100, 200}));
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(ShowModal, ShowingAVisibleFormModallyIsAnErrorTheLoopShowsInTheErrorBox) {
    // The answer is queued ahead because the box opens in the middle of tick 1, where no step of
    // the test could press its button.
    machine.display().queue_answer(IDOK);
    tick_every(100);
    bool still_up = false;
    on_tick = [&] {
        // The exception leaves the timer's handler and is turned into the box by the loop of the
        // first showing, so it never reaches the test body.
        if (ticks.size() == 1) dialog->ShowModal();  // the menu command of the dialog already open
        else if (ticks.size() == 2) {
            // The failed second call must leave the first showing untouched: visible, modal and
            // with main still disabled.
            still_up = dialog->Visible() && dialog->Modal() && !IsWindowEnabled(main->Handle());
            dialog->SetModalResult(mrOk);
        }
    };
    machine.clock().allow(10000);
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_TRUE(still_up);
    std::vector<machine::MessageBoxInfo> boxes;
    for (const auto& e : machine.display().events())
        if (e.kind == headless::DisplayEvent::Kind::box_opened) boxes.push_back(e.box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot make a visible window modal");
    EXPECT_EQ(boxes[0].caption, "Brindlow");
    EXPECT_EQ(boxes[0].style, unsigned(MB_OK | MB_ICONSTOP));
}

TEST_F(ShowModal, RefusesVisibleAndDisabledForms) {
    EXPECT_THROW(main->ShowModal(), EInvalidOperation);
    dialog->SetEnabled(false);
    // A try block instead of EXPECT_THROW, so the message can be read. A disabled form gets the
    // same text as a visible one, though this dialog is hidden.
    try {
        dialog->ShowModal();
        FAIL() << "a disabled form was shown modally";
    } catch (EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Cannot make a visible window modal");
    }
    EXPECT_FALSE(dialog->Visible());
}

// The desktop keeps a dialog with the program's main window and knows it is modal from the moment
// it appears until it is hidden again; the message box too, over the window it was given.
TEST_F(ShowModal, TheDesktopIsToldTheDialogIsModalAndKeptWithTheMainWindowFromItsFirstShowing) {
    win16::set_main_window(main->Handle());  // as the application's Run does
    // Drops the events of SetUp, so the search below starts with this showing.
    machine.display().clear_events();
    machine::WindowState during;
    when_idle([&] {
        during = shown(dialog->Handle());
        dialog->SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_TRUE(during.modal);
    EXPECT_EQ(during.transient_for, Word(main->Handle()));
    EXPECT_TRUE(during.owner_is_application);
    bool first_showing_seen = false;
    for (const headless::DisplayEvent& e : machine.display().events()) {
        // Passes over other windows and the states in which the dialog is still hidden. The first
        // event left is its first showing, and the loop stops there.
        if (e.window != Word(dialog->Handle()) || e.state.visibility == machine::Visibility::hidden) continue;
        EXPECT_TRUE(e.state.modal) << "shown before it was marked modal";
        first_showing_seen = true;
        break;
    }
    // Without this check a log with no showing in it would let the loop above pass unnoticed.
    EXPECT_TRUE(first_showing_seen);
    EXPECT_FALSE(shown(dialog->Handle()).modal);
    EXPECT_EQ(shown(main->Handle()).transient_for, 0u) << "the main window stands by itself";

    machine::WindowState box;
    when_idle([&] {
        HWND top[8];
        int n = win16::top_level_windows(top, 8);
        // The box's handle is not known to the test, so it is looked up by its title among the
        // top-level windows.
        for (int i = 0; i < n; ++i)
            if (shown(top[i]).title == "Careful") box = shown(top[i]);
        PostMessage(GetActiveWindow(), WM_KEYDOWN, VK_RETURN, 0);
    });
    MessageBox(main->Handle(), "text", "Careful", MB_OK);
    EXPECT_TRUE(box.modal);
    EXPECT_EQ(box.transient_for, Word(main->Handle()));
}

TEST_F(ShowModal, ADialogOverADialogGivesBackTheFirstOne) {
    auto* about = classlib::make_form<TPlainForm>(Application);
    TModalResult inner = -1;
    // Both start at the opposite of what is expected, so a step that never ran fails the test.
    bool outer_enabled_inside = true, outer_enabled_after = false;
    tick_every(100);
    on_tick = [&] {
        std::size_t tick = ticks.size();  // the nested loop adds ticks while this one runs
        if (tick == 1) {
            // Tick 2 is handled inside this call and ends it. Tick 3 then arrives in the outer
            // dialog's loop and ends that one.
            inner = about->ShowModal();
            outer_enabled_after = IsWindowEnabled(dialog->Handle()) && GetActiveWindow() == dialog->Handle();
        } else if (tick == 2) {
            outer_enabled_inside = IsWindowEnabled(dialog->Handle()) != 0;
            about->SetModalResult(mrOk);
        } else if (tick == 3) {
            dialog->SetModalResult(mrCancel);
        }
    };
    machine.clock().allow(10000);
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(inner, mrOk);
    EXPECT_FALSE(outer_enabled_inside);
    EXPECT_TRUE(outer_enabled_after);
    EXPECT_TRUE(IsWindowEnabled(main->Handle()));
    EXPECT_EQ(GetActiveWindow(), main->Handle());
}

}  // namespace
