// Drag and drop through a loaded form description: an animated image dragged onto a label that accepts it, a panel that refuses it, and the ways a drag is called off.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "system/classlib/ExtCtrls.h"
#include "system/classlib/StdCtrls.h"
#include "system/drivers/headless/HeadlessInput.h"
#include "system/win16/User.h"
#include "tests/classlib/streaming_form.h"

namespace {

// A null Sender, Source or Target logs as "nil", and so does an object that is not a component,
// since dynamic_cast gives null for both.
std::string component_name(TObject* o) {
    auto* c = dynamic_cast<TComponent*>(o);
    return c ? c->Name().str() : "nil";
}
const char* state_name(TDragState s) { return s == dsDragEnter ? "enter" : s == dsDragLeave ? "leave" : "move"; }
std::string at(Integer x, Integer y) { return " " + std::to_string(x) + "," + std::to_string(y); }

// The reader tests' form with handlers that write down each drag event.
class TDragForm : public streaming_test::TTestForm {
public:
    const char* ClassName() const override { return "TDragForm"; }

    TAnimImage* Anim1 = nullptr;
    TLabel* Label1 = nullptr;
    TPanel* Panel1 = nullptr;
    std::vector<std::string> log;

    // Shared by the three DragOver handlers, so the log has one format. X and Y come in the
    // Sender's own coordinates: the form's point (120, 10) over Label1, whose corner is (100, 10),
    // logs as "DragOver Label1 from Anim1 enter 20,0".
    void over(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State) {
        log.push_back("DragOver " + component_name(Sender) + " from " + component_name(Source) + " " + state_name(State) + at(X, Y));
    }
    void ImageDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
        over(Sender, Source, X, Y, State);
        Accept = false;  // not onto itself
    }
    // Registered for the label's drop as well, so Sender is the control dropped on and Source the
    // one dragged.
    void ImageDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y) {
        log.push_back("DragDrop " + component_name(Sender) + " from " + component_name(Source) + at(X, Y));
        // Source and Anim1 are the same object here, so the log line above must read its name
        // first. The field is cleared too, which the test checks.
        if (free_the_source_on_drop) free_and_nil(Anim1);
    }
    bool free_the_source_on_drop = false;
    // Sender is the dragged image. After an accepted drop X and Y are in Target's coordinates;
    // with no target they are in the image's own, so (125, 12) on the form logs as 25,2 on Label1
    // but 115,2 on nil.
    void ImageEndDrag(TObject* Sender, TObject* Target, Integer X, Integer Y) {
        log.push_back("EndDrag " + component_name(Sender) + " on " + component_name(Target) + at(X, Y));
    }
    void LabelDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool&) {
        over(Sender, Source, X, Y, State);  // Accept stays as it came: true
    }
    void PanelDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
        over(Sender, Source, X, Y, State);
        Accept = false;
    }
};

// The strings must match the class, handler and component names in the description, since the
// reader ties them by name. The base form's classes are registered first because TDragForm is
// registered with TTestForm as its parent.
void register_drag_form() {
    streaming_test::register_test_classes();
    RegisterClass<TDragForm, streaming_test::TTestForm>("TDragForm")
        .Method<&TDragForm::ImageDragOver>("ImageDragOver")
        .Method<&TDragForm::ImageDragDrop>("ImageDragDrop")
        .Method<&TDragForm::ImageEndDrag>("ImageEndDrag")
        .Method<&TDragForm::LabelDragOver>("LabelDragOver")
        .Method<&TDragForm::ImageDragDrop>("LabelDragDrop")
        .Method<&TDragForm::PanelDragOver>("PanelDragOver")
        .Field<&TDragForm::Anim1>("Anim1")
        .Field<&TDragForm::Label1>("Label1")
        .Field<&TDragForm::Panel1>("Panel1");
}

// The image at 10..42, the label at 100..160, the panel at 200..300, all from y 10.
constexpr const char* description = R"(object Form1: TDragForm
  object Panel1: TPanel
    Left = 200
    Top = 10
    Width = 100
    Height = 100
    OnDragOver = PanelDragOver
  end
  object Anim1: TAnimImage
    Left = 10
    Top = 10
    Width = 32
    Height = 32
    ImageCount = 1
    Continuous = False
    Interval = 10
    DragMode = dmAutomatic
    Direction = DForward
    OnDragDrop = ImageDragDrop
    OnDragOver = ImageDragOver
    OnEndDrag = ImageEndDrag
  end
  object Label1: TLabel
    Left = 100
    Top = 10
    Width = 60
    Height = 20
    AutoSize = False
    Caption = 'drop here'
    OnDragDrop = LabelDragDrop
    OnDragOver = LabelDragOver
  end
end
)";

enum class Ending { release, escape, right_button };

struct DragCase {
    const char* name;
    std::vector<POINT> path;  // where the pointer goes after the press at (20, 20), in the form
    Ending ending;
    std::vector<std::string> events;  // after the press
    // Compared after the last move and before the ending, which puts the arrow back.
    TCursor cursor_before_the_end;
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

// The parameter belongs to the TEST_P cases alone; the TEST_F tests share the set-up and must not
// call GetParam().
class DragDrop : public HeadlessTest, public ::testing::WithParamInterface<DragCase> {
protected:
    void SetUp() override {
        register_drag_form();
        form.reset(new TDragForm);
        form->SetBounds(0, 0, 320, 140);
        form->HandleNeeded();
        classlib::read_component_text(form.get(), "TDragForm", description, "drag.dfm");
        // Handles what the set-up queued, so that it does not mix with the input a test sends.
        machine.pump();
    }
    void TearDown() override { form.reset(); }
    POINT screen(POINT p) { return headless::screen_point(form->Handle(), p.x, p.y); }

    std::unique_ptr<TDragForm> form;
};

TEST_P(DragDrop, RaisesTheEventsInOrderWithTheCursorAndTheCapture) {
    const DragCase& c = GetParam();
    ASSERT_NE(form->Anim1, nullptr);
    EXPECT_EQ(form->Anim1->DragMode(), dmAutomatic);
    const HCURSOR arrow = GetCursor();
    const POINT press = screen({20, 20});
    headless::mouse_press(press.x, press.y);
    machine.pump();
    // The press alone starts the drag, though no DragOver comes until the pointer has moved far
    // enough.
    EXPECT_TRUE(form->Anim1->Dragging());
    EXPECT_EQ(GetCapture(), form->Handle()) << "the image's parent holds the mouse for the drag";
    POINT last = press;
    for (POINT p : c.path) {
        last = screen(p);
        headless::mouse_move(last.x, last.y);
        machine.pump();
    }
    EXPECT_EQ(GetCursor(), classlib::cursor_handle(c.cursor_before_the_end));
    switch (c.ending) {
        case Ending::release: headless::mouse_release(last.x, last.y); break;
        case Ending::escape:
            // Key presses go to the window with the focus, so the form needs it for Escape to
            // arrive.
            SetFocus(form->Handle());
            headless::key_press(VK_ESCAPE);
            break;
        case Ending::right_button: headless::mouse_press(last.x, last.y, machine::MouseButton::right); break;
    }
    machine.pump();
    EXPECT_EQ(form->log, c.events);
    EXPECT_FALSE(form->Anim1->Dragging());
    EXPECT_EQ(GetCapture(), HWND{});
    EXPECT_EQ(GetCursor(), arrow);
}

// Events for the path (25, 20), (120, 10), (125, 12), shared by three cases. With the image at
// (10, 10) the first point is 15,10 in it; with the label at (100, 10) the other two are 20,0 and
// 25,2. Crossing over gives the old control its leave before the new one its enter.
const std::vector<std::string> to_the_label = {
    "DragOver Anim1 from Anim1 enter 15,10",  // 5 pixels moved: the drag starts over the image itself
    "DragOver Anim1 from Anim1 leave 110,0",  // the image's coordinates of the label's point
    "DragOver Label1 from Anim1 enter 20,0",
    "DragOver Label1 from Anim1 move 25,2",
};
// Works on copies, so to_the_label stays whole for the next case.
std::vector<std::string> then(std::vector<std::string> a, std::vector<std::string> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An accepted drop gives no leave event, while a refused or cancelled one sends leave to the
// control under the pointer and then EndDrag with no target, in the image's coordinates: (230, 30)
// becomes 220,20. The short move to (24, 23) is 4 across and 3 down, so neither axis reaches 5: no
// DragOver comes and the cursor stays crDefault, but the press had begun a drag and EndDrag still
// follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, DragDrop,
    ::testing::Values(
        DragCase{"DroppedOnTheAcceptingLabel", {{25, 20}, {120, 10}, {125, 12}}, Ending::release,
                 then(to_the_label, {"DragDrop Label1 from Anim1 25,2", "EndDrag Anim1 on Label1 25,2"}), crDrag},
        DragCase{"ReleasedOverTheRefusingPanel", {{25, 20}, {230, 30}}, Ending::release,
                 {"DragOver Anim1 from Anim1 enter 15,10", "DragOver Anim1 from Anim1 leave 220,20",
                  "DragOver Panel1 from Anim1 enter 30,20", "DragOver Panel1 from Anim1 leave 30,20",
                  "EndDrag Anim1 on nil 220,20"},
                 crNoDrop},
        DragCase{"EscapeOverTheLabel", {{25, 20}, {120, 10}, {125, 12}}, Ending::escape,
                 then(to_the_label, {"DragOver Label1 from Anim1 leave 25,2", "EndDrag Anim1 on nil 115,2"}), crDrag},
        DragCase{"RightButtonOverTheLabel", {{25, 20}, {120, 10}, {125, 12}}, Ending::right_button,
                 then(to_the_label, {"DragOver Label1 from Anim1 leave 25,2", "EndDrag Anim1 on nil 115,2"}), crDrag},
        DragCase{"ReleasedBeforeMovingFivePixels", {{24, 23}}, Ending::release, {"EndDrag Anim1 on nil 14,13"},
                 crDefault}),
    [](const auto& info) { return std::string(info.param.name); });

// Without dmAutomatic a press is a press; BeginDrag(true) starts the drag at once, where the
// pointer is, and EndDrag(true) drops it on the control that accepts it.
TEST_F(DragDrop, BeginDragImmediateAndEndDragFromTheProgram) {
    form->Anim1->SetDragMode(dmManual);
    const POINT on_label = screen({110, 15});
    headless::mouse_move(on_label.x, on_label.y);
    machine.pump();
    form->Anim1->BeginDrag(true);
    // Nothing is pumped between the call and the check: the enter event is raised inside
    // BeginDrag. The form's point (110, 15) is 10,5 in the label, and the image gets no event
    // because the pointer is not over it.
    EXPECT_EQ(form->log, (std::vector<std::string>{"DragOver Label1 from Anim1 enter 10,5"}));
    EXPECT_EQ(GetCursor(), classlib::cursor_handle(crDrag));
    form->Anim1->EndDrag(true);
    EXPECT_EQ(form->log, (std::vector<std::string>{"DragOver Label1 from Anim1 enter 10,5", "DragDrop Label1 from Anim1 10,5",
                                                   "EndDrag Anim1 on Label1 10,5"}));
    EXPECT_EQ(GetCapture(), HWND{});
}

// A drop handler may free the control dragged: the drag ends there, with nobody left to tell.
TEST_F(DragDrop, ASourceFreedByTheDropGetsNoEndDrag) {
    form->free_the_source_on_drop = true;
    form->Anim1->SetDragMode(dmManual);
    const POINT on_label = screen({110, 15});
    headless::mouse_move(on_label.x, on_label.y);
    machine.pump();
    form->Anim1->BeginDrag(true);
    // No press came before this: the release ends the drag that BeginDrag started.
    headless::mouse_release(on_label.x, on_label.y);
    machine.pump();
    EXPECT_EQ(form->Anim1, nullptr);
    EXPECT_EQ(form->log, (std::vector<std::string>{"DragOver Label1 from Anim1 enter 10,5", "DragDrop Label1 from Anim1 10,5"}));
    EXPECT_EQ(GetCapture(), HWND{});
    // A source left set here would point at the freed image.
    EXPECT_EQ(classlib::drag_source(), nullptr);
}

}  // namespace
