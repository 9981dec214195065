// Cursors: the system's shapes by number, shapes the program makes and destroys, and the one shown.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "system/win16/UserIcons.h"
#include "system/win16/User.h"
#include "tests/support/HeadlessTest.h"

namespace {

// Checks the cursor calls by the handles they return and by the shape GetCursor reports as shown.
// The tests share two all-zero masks through make, whose defaults give a valid 16 × 16 shape, so
// that a test varies just the arguments it is about. SetCursor hands back the shape shown before
// it, so the order of calls inside a test decides what the next line expects.
class UserCursors : public HeadlessTest {
protected:
    // 16 × 16: each row two bytes of mask.
    std::array<std::uint8_t, 32> and_mask{}, xor_mask{};
    // Each mask holds 16 rows of two bytes, so a valid shape larger than 16 × 16 would need larger
    // arrays first.
    HCURSOR make(int x_hot = 0, int y_hot = 0, int w = 16, int h = 16) {
        return CreateCursor(HINSTANCE{}, x_hot, y_hot, w, h, and_mask.data(), xor_mask.data());
    }
};

TEST_F(UserCursors, TheSystemShapesAreFoundByNumberOnlyWithoutAnInstance) {
    for (WORD id : {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_UPARROW, IDC_SIZE, IDC_ICON, IDC_SIZENWSE,
                    IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS}) {
        EXPECT_NE(LoadCursor(HINSTANCE{}, MAKEINTRESOURCE(id)), HCURSOR{}) << id;
        EXPECT_EQ(LoadCursor(HINSTANCE{}, MAKEINTRESOURCE(id)), LoadCursor(HINSTANCE{}, MAKEINTRESOURCE(id)));
    }
    EXPECT_EQ(LoadCursor(HINSTANCE{}, MAKEINTRESOURCE(32517)), HCURSOR{});
    EXPECT_EQ(LoadCursor(HINSTANCE{}, "DRAG"), HCURSOR{}) << "the program has no cursor resources";
    EXPECT_EQ(GetCursor(), LoadCursor(HINSTANCE{}, MAKEINTRESOURCE(IDC_ARROW))) << "the arrow at start";
}

TEST_F(UserCursors, AMadeCursorIsShownUntilAnotherOrItsDestruction) {
    const HCURSOR arrow = GetCursor();
    const HCURSOR made = make(3, 4);
    ASSERT_NE(made, HCURSOR{});
    EXPECT_EQ(win16::cursor_count(), 1);
    EXPECT_EQ(SetCursor(made), arrow);
    EXPECT_EQ(GetCursor(), made);
    EXPECT_TRUE(DestroyCursor(made));
    EXPECT_FALSE(DestroyCursor(made));
    EXPECT_EQ(win16::cursor_count(), 0);
    EXPECT_EQ(GetCursor(), arrow) << "a destroyed shape is not shown";
    // The return value is the shape shown before the call. A dead handle is ignored, unlike the
    // null handle below, which is accepted and takes the pointer away.
    EXPECT_EQ(SetCursor(made), arrow) << "a dead handle changes nothing";
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(SetCursor(HCURSOR{}), arrow);
    EXPECT_EQ(GetCursor(), HCURSOR{}) << "no pointer";
}

TEST_F(UserCursors, BadShapesAreRefused) {
    EXPECT_EQ(make(0, 0, 0, 16), HCURSOR{});
    EXPECT_EQ(make(0, 0, 16, -1), HCURSOR{});
    // Columns run from 0 to 15 in a shape 16 wide, so 16 is the first value past the edge.
    EXPECT_EQ(make(16, 0), HCURSOR{}) << "the hot spot outside";
    EXPECT_EQ(CreateCursor(HINSTANCE{}, 0, 0, 16, 16, nullptr, xor_mask.data()), HCURSOR{});
    EXPECT_EQ(win16::cursor_count(), 0);
}

}  // namespace
