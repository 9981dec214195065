// The form reader: fields, owners and parents, events bound by name, stored order, fixups, Loaded, and a form read from its base constructor.
#include <gtest/gtest.h>

#include "system/classlib/Forms.h"
#include "tests/classlib/streaming_form.h"

namespace {

using namespace streaming_test;
using Lines = std::vector<std::string>;

// Owner and parent are separate links: the form owns all three components, nested or not, while a
// control's parent is the object whose block encloses it. Meter1 is therefore owned by the form
// but parented to Panel1.
TEST_F(StreamingTest, ComponentsGetTheirFieldsTheFormAsOwnerAndTheEnclosingControlAsParent) {
    read(R"(object Form1: TTestForm
  object Panel1: TTestPanel
    Left = 10
    Top = 5
    Width = 280
    Height = 60
    object Meter1: TW95Meter
      Left = 25
      Top = 30
    end
  end
  object Timer1: TTimer
  end
end
)");
    EXPECT_EQ(form->Name(), "Form1");
    ASSERT_NE(form->Panel1, nullptr);
    ASSERT_NE(form->Meter1, nullptr);
    ASSERT_NE(form->Timer1, nullptr);
    EXPECT_EQ(form->Panel1->Name(), "Panel1");
    EXPECT_EQ(form->Meter1->Name(), "Meter1");
    for (TComponent* c : {static_cast<TComponent*>(form->Panel1), static_cast<TComponent*>(form->Meter1),
                          static_cast<TComponent*>(form->Timer1)})
        EXPECT_EQ(c->Owner(), form.get()) << c->Name().str();
    EXPECT_EQ(form->Panel1->Parent(), form.get());
    EXPECT_EQ(form->Meter1->Parent(), form->Panel1);
    // The text stores only Left and Top for Meter1, so 100 by 18 is the size the control had
    // before reading. Left and Top count from the parent's corner, not the form's.
    EXPECT_EQ(form->Meter1->BoundsRect(), Bounds(25, 30, 100, 18));
    EXPECT_EQ(form->Panel1->BoundsRect(), Bounds(10, 5, 280, 60));
    EXPECT_EQ(form->ComponentCount(), 3);
    for (int i = 0; i < form->ComponentCount(); ++i)
        EXPECT_EQ(form->Components(i)->ComponentState() & csLoading, 0) << form->Components(i)->Name().str();
    EXPECT_EQ(form->ComponentState() & csLoading, 0);
}

// The stored name is timer1timer but the method logs as Timer1Timer, so the lookup ignores case.
TEST_F(StreamingTest, EventsAreBoundToTheFormsMethodsByNameAndFire) {
    read(R"(object Form1: TTestForm
  object Timer1: TTimer
    Enabled = False
    Interval = 250
    OnTimer = timer1timer
  end
  object Meter1: TW95Meter
    OnMouseDown = MeterMouseDown
  end
end
)");
    ASSERT_NE(form->Timer1, nullptr);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_FALSE(form->Timer1->Running());
    EXPECT_EQ(form->Timer1->Interval(), 250);
    // At 250 ms an enabled timer would fire twice in this span, so an empty list shows that the
    // stored False held.
    machine.run_for(600);
    EXPECT_TRUE(form->calls.empty()) << form->calls.front();
    // Counting starts here: ticks come at 250 and 500 ms, and the next at 750 lies outside the 600
    // ms run.
    form->Timer1->SetEnabled(true);
    machine.run_for(600);
    EXPECT_EQ(form->calls, (Lines{"Timer1Timer Timer1", "Timer1Timer Timer1"}));
    form->calls.clear();
    form->Meter1->OnMouseDown()(form->Meter1, mbRight, 0, 7, 9);
    EXPECT_EQ(form->calls, (Lines{"MeterMouseDown Meter1 1 7,9"}));
}

TEST_F(StreamingTest, TheRootTakesItsOwnPropertiesStringsSetsAndSubProperties) {
    // The caption joins its pieces: a doubled quote gives one quote, #32 is a space, #$41 is the
    // letter A, and the plus sign carries the string on to the next line. Tag's -$10 is
    // hexadecimal, hence -16.
    read(R"(object Form1: TTestForm
  Caption = 'It''s'#32#$41 +
    ' ok'
  Color = clYellow
  Tag = -$10
  Font.Name = 'System'
  Font.Height = -18
  Font.Style = [fsBold, fsItalic]
  Font.Color = 255
end
)");
    EXPECT_EQ(form->Caption(), "It's A ok");
    EXPECT_EQ(form->Color(), clYellow);
    EXPECT_EQ(form->Tag(), -16);
    EXPECT_EQ(form->Font()->Name(), "System");
    EXPECT_EQ(form->Font()->Height(), -18);
    EXPECT_EQ(form->Font()->Style(), fsBold | fsItalic);
    EXPECT_EQ(form->Font()->Color(), 255);
}

TEST_F(StreamingTest, WritesFollowTheStoredOrderWhileLoadingReferencesComeAfterAndLoadedLast) {
    // Probe1 names Probe2 before that object exists, so the reference has to wait until the
    // components are read. The repeated Mark shows that both writes happen, in stored order, and
    // the object without a name is logged with nothing before the dot.
    read(R"(object Form1: TTestForm
  object Probe1: TProbe
    Mark = 2
    Partner = Probe2
    Mark = 1
  end
  object TProbe
    Mark = 3
  end
  object Probe2: TProbe
    Partner = nil
    Mark = 4
  end
end
)");
    // Partner=nil needs no lookup and is written in its stored place, whereas Partner=Probe2 comes
    // after the last Mark. Loaded then runs for the form first and for the components in stored
    // order.
    EXPECT_EQ(journal(), (Lines{"Probe1.Mark=2 loading", "Probe1.Mark=1 loading", ".Mark=3 loading",
                                "Probe2.Partner=nil", "Probe2.Mark=4 loading", "Probe1.Partner=Probe2",
                                "Form1.Loaded loading", "Probe1.Loaded loading", ".Loaded loading",
                                "Probe2.Loaded loading"}));
    EXPECT_EQ(form->Probe1->Partner(), form->Probe2);
    EXPECT_EQ(form->ComponentCount(), 3);
}

// The way TForm reads: from the base class's constructor, before the form class is built.
class TBaseForm : public TTestForm {
public:
    // The class name is passed in because during this constructor the object's dynamic type is
    // still TBaseForm, which would not lead to the derived class's fields and methods.
    TBaseForm(std::string_view class_name, std::string_view text) {
        classlib::read_component_text(this, class_name, text, "derived.dfm");
    }
};

class TDerivedForm : public TBaseForm {
public:
    explicit TDerivedForm(std::string_view text) : TBaseForm("TDerivedForm", text) {}
    // No initializer: the reader has set it before this class's part is built.
    TTimer* Ticker;
    // This initializer runs after the base constructor has read the form, so it would wipe any
    // tick counted during the read. The test runs the clock only after construction.
    int ticks = 0;
    void Tick(TObject*) { ++ticks; }
};

TEST_F(StreamingTest, AFormClassReadFromItsBaseConstructorKeepsItsFieldsAndMethods) {
    // Both classes must be registered before the form is constructed, since the constructor does
    // the reading. Naming the parent class links the registrations, which is how Timer1, a field
    // of an ancestor, gets filled too.
    RegisterClass<TBaseForm, TTestForm>("TBaseForm");
    RegisterClass<TDerivedForm, TBaseForm>("TDerivedForm")
        .Field<&TDerivedForm::Ticker>("Ticker")
        .Method<&TDerivedForm::Tick>("Tick");
    std::unique_ptr<TDerivedForm> derived(new TDerivedForm(R"(object Derived: TDerivedForm
  Caption = 'derived'
  object Ticker: TTimer
    Interval = 100
    OnTimer = Tick
  end
  object Timer1: TTimer
    Enabled = False
  end
end
)"));
    ASSERT_NE(derived->Ticker, nullptr);
    EXPECT_EQ(derived->Ticker->Owner(), derived.get());
    EXPECT_EQ(derived->Timer1->Enabled(), false) << "a field of the base class";
    EXPECT_EQ(derived->Caption(), "derived");
    // With an interval of 100 ms, ticks fall at 100, 200 and 300.
    machine.run_for(350);
    EXPECT_EQ(derived->ticks, 3);
}

TEST_F(StreamingTest, FormsReadThroughTheResourceReaderAndAMissingResourceIsReportedByName) {
    EXPECT_EQ(classlib::form_reader(), &classlib::read_form_resource);
    // The same missing resource is a plain false here but an EResNotFound from
    // read_component_resource below.
    EXPECT_FALSE(classlib::read_form_resource(form.get(), "TTestForm"));
    try {
        classlib::read_component_resource(form.get(), "TTestForm");
        FAIL() << "no error";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource TTestForm not found");
    }
}

}  // namespace
