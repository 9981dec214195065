// The edit field's selection as a program sets and reads it: start, length, text, and clearing.
#include <gtest/gtest.h>

#include "system/classlib/StdCtrls.h"
#include "tests/classlib/forms_fixture.h"

namespace {

using EditSelection = forms_test::FormsTest;

struct Selection {
    Integer start, length;
    const char* text;
};

// Starting a selection drops the one there was; the length runs from the start, clamped to the
// text, and a negative one reaches back and keeps its anchor at the start given.
TEST_F(EditSelection, StartAndLengthAreClampedToTheText) {
    TEdit edit(nullptr);
    edit.SetText("Swap file");
    struct {
        Integer set_start, set_length;
        Selection want;
    } cases[] = {{5, 4, {5, 4, "file"}},   {5, 100, {5, 4, "file"}}, {0, 4, {0, 4, "Swap"}},
                 {-3, 2, {0, 2, "Sw"}},     {99, 0, {9, 0, ""}},      {5, -2, {3, 2, "p "}},
                 {2, -10, {0, 2, "Sw"}}};
    for (auto& c : cases) {
        edit.SetSelStart(c.set_start);
        EXPECT_EQ(edit.SelLength(), 0) << "a new start selects nothing";
        edit.SetSelLength(c.set_length);
        EXPECT_EQ(edit.SelStart(), c.want.start) << c.set_start << ", " << c.set_length;
        EXPECT_EQ(edit.SelLength(), c.want.length) << c.set_start << ", " << c.set_length;
        EXPECT_EQ(edit.SelText(), c.want.text) << c.set_start << ", " << c.set_length;
    }
}

// Clearing deletes the selected text, leaves the caret where it was, and tells OnChange once; with
// nothing selected it changes nothing and tells no one.
TEST_F(EditSelection, ClearSelectionDeletesTheSelectedTextOnly) {
    TEdit edit(nullptr);
    edit.SetText("Swap file");
    int changes = 0;
    edit.SetOnChange(TNotifyEvent::from(&changes, [](void* n, TObject*) { ++*static_cast<int*>(n); }));
    edit.SetSelStart(4);
    edit.SetSelLength(5);
    edit.ClearSelection();
    EXPECT_EQ(edit.Text(), "Swap");
    EXPECT_EQ(edit.SelStart(), 4);
    EXPECT_EQ(edit.SelLength(), 0);
    EXPECT_EQ(changes, 1);
    edit.SetSelStart(2);
    edit.ClearSelection();
    EXPECT_EQ(edit.Text(), "Swap");
    EXPECT_EQ(changes, 1);
    edit.SelectAll();
    edit.ClearSelection();
    EXPECT_EQ(edit.Text(), "");
    EXPECT_EQ(changes, 2);
}

}  // namespace
