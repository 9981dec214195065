// The application's error handling: the standard box for a library error raised in a handler,
// OnException in its place, and what passes through the loop untouched.
#include "tests/classlib/forms_fixture.h"
#include "system/classlib/Timer.h"
#include "system/classlib/UtilWindow.h"
#include "system/runtime/ExitProc.h"

namespace {

using forms_test::FormsTest;
using forms_test::TPlainForm;

// Errors are raised here from inside the message loop, and the tests look at where they end up. A
// utility window runs a test's own action whenever WM_USER reaches it, so a test sets the action,
// posts the message and pumps. A library error should end in a message box or in OnException,
// while a halt or a foreign exception should come out of the pump. Boxes are read back from the
// display's event log.
class ApplicationErrors : public FormsTest {
protected:
    // What the window does on WM_USER. It may be left empty, and then messages are only counted.
    std::function<void()> on_message;
    HWND window{};
    int handled = 0;

    void SetUp() override {
        Application->SetTitle("Brindlow");
        window = AllocateHWnd(TWndMethod::from(this, [](void* self, TMessage& m) {
            auto* t = static_cast<ApplicationErrors*>(self);
            if (m.Msg != WM_USER) return;
            // Counted before the action runs, so a message whose action throws is counted too and
            // the action can tell which message it is in.
            ++t->handled;
            if (t->on_message) t->on_message();
        }));
    }
    void TearDown() override { DeallocateHWnd(window); }
    std::vector<machine::MessageBoxInfo> boxes() {
        std::vector<machine::MessageBoxInfo> out;
        // The log still has boxes that were answered and closed, which a list of open boxes would
        // not show.
        for (const auto& e : machine.display().events())
            if (e.kind == headless::DisplayEvent::Kind::box_opened) out.push_back(e.box);
        return out;
    }
};

TEST_F(ApplicationErrors, ARefusedTimerShowsTheStandardBoxAndTheProgramGoesOn) {
    TTimer timer(nullptr);
    // The timer needs a handler, even an empty one, or it would ask USER for nothing and there
    // would be nothing to refuse.
    timer.SetOnTimer(TNotifyEvent::from(nullptr, [](void*, TObject*) {}));
    on_message = [&] {
        // Only the first message provokes the error. The second one shows that the loop went on.
        if (handled > 1) return;
        win16::fail_next_timers(1);
        timer.SetInterval(2500);  // the properties dialog's OK
    };
    // Queued beforehand, because the box opens inside pump() and the test cannot answer it from
    // there.
    machine.display().queue_answer(IDOK);
    PostMessage(window, WM_USER, 0, 0);
    PostMessage(window, WM_USER, 0, 0);
    pump();
    EXPECT_EQ(handled, 2) << "the message after the error is handled too";
    auto shown_boxes = boxes();
    ASSERT_EQ(shown_boxes.size(), 1u);
    EXPECT_EQ(shown_boxes[0].text, "Not enough timers available");
    EXPECT_EQ(shown_boxes[0].caption, "Brindlow");
    EXPECT_EQ(shown_boxes[0].style, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(timer.Interval(), 2500);
    EXPECT_FALSE(timer.Running());
}

TEST_F(ApplicationErrors, OnExceptionTakesThePlaceOfTheBox) {
    struct Seen {
        TObject* sender = nullptr;
        std::string message, class_name;
    } seen;
    Application->SetOnException(TExceptionEvent::from(&seen, [](void* s, TObject* sender, Exception& e) {
        auto* out = static_cast<Seen*>(s);
        out->sender = sender;
        // Text and class name are copied out, since the exception does not live on after it has
        // been handled.
        out->message = e.Message();
        out->class_name = e.ClassName();
    }));
    on_message = [] { throw EInvalidOperation("Cannot make a visible window modal"); };
    PostMessage(window, WM_USER, 0, 0);
    pump();
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(seen.sender, Application);
    EXPECT_EQ(seen.message, "Cannot make a visible window modal");
    EXPECT_EQ(seen.class_name, "EInvalidOperation");
}

TEST_F(ApplicationErrors, HaltAndForeignErrorsPassThroughTheLoop) {
    on_message = [] { Halt(1); };
    PostMessage(window, WM_USER, 0, 0);
    try {
        // Halt travels as an exception, so an error handler that caught everything would keep the
        // program from ending.
        pump();
        FAIL() << "Halt was swallowed";
    } catch (const HaltRequested& halt) {
        EXPECT_EQ(halt.code, 1);
    }
    // Not one of the library's own exceptions, so it gets no box and must reach the caller of the
    // loop.
    on_message = [] { throw std::runtime_error("not the library's"); };
    PostMessage(window, WM_USER, 0, 0);
    EXPECT_THROW(pump(), std::runtime_error);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ApplicationErrors, AnErrorInOnCreateIsShownAndTheFormStays) {
    class TBadStart : public TForm {
    public:
        explicit TBadStart(TComponent* owner) : TForm(owner, classlib::create_new) {
            // The error comes from the event and not from the constructor. The object is complete
            // by then, so it is kept, and it still becomes the main form.
            SetOnCreate(TNotifyEvent::from(nullptr, [](void*, TObject*) {
                throw EOutOfResources("Not enough timers available");
            }));
        }
    };
    machine.display().queue_answer(IDOK);
    TBadStart* form = nullptr;
    Application->CreateForm(form);
    EXPECT_NE(form, nullptr);
    EXPECT_EQ(Application->MainForm(), form);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "Not enough timers available");
}

}  // namespace
