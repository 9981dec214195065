// Faults the form reader's fuzzing found, each read from the smallest description that shows it.
#include <gtest/gtest.h>

#include <memory>

#include "tests/classlib/streaming_form.h"

namespace {

using namespace streaming_test;

class StreamingFuzzFinding : public HeadlessTest {
protected:
    void SetUp() override { register_test_classes(); }
};

// A meter that draws while it loads asks for its panel's window before the form has one. Making the
// form's window made the panel's as well, and the panel then made a second one, which outlived the
// panel and later took messages for it.
TEST_F(StreamingFuzzFinding, ChildWindowAskedForBeforeItsParentsIsMadeOnce) {
    int before = win16::window_count();
    {
        auto form = std::make_unique<TTestForm>();
        form->SetBounds(0, 0, 320, 140);
        classlib::read_component_text(form.get(), "TTestForm", R"(object Form1: TTestForm
  object Panel1: TTestPanel
    Width = 200
    Height = 60
    object Meter1: TW95Meter
      Percent = 27
    end
  end
end
)", "test.dfm");
        ASSERT_NE(form->Panel1, nullptr);
        EXPECT_TRUE(form->HandleAllocated());
        EXPECT_EQ(win16::window_count(), before + 2) << "the form's window and the panel's";
        EXPECT_EQ(GetParent(form->Panel1->Handle()), form->Handle());
        machine.pump();
    }
    EXPECT_EQ(win16::window_count(), before);
}

}  // namespace
