// Colour values: the named colours and system colours turned into RGB through GetSysColor.
#include <gtest/gtest.h>

#include "tests/support/HeadlessTest.h"
#include "system/classlib/Colors.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"

namespace {

// Compares ColorToRGB with the plain RGB values of named colours and with GetSysColor for system
// colours. The last test changes the scheme with SetSysColors and expects the next conversion to
// show it, so a system colour must be looked up at each call and not remembered.
class Colors : public HeadlessTest {};

TEST_F(Colors, NamedColoursAreTheirRgbValues) {
    struct Case {
        TColor color;
        COLORREF rgb;
    } cases[] = {{clBlack, RGB(0, 0, 0)},       {clNavy, RGB(0, 0, 128)},     {clGray, RGB(128, 128, 128)},
                 {clWhite, RGB(255, 255, 255)}, {clYellow, RGB(255, 255, 0)}, {clBlue, RGB(0, 0, 255)},
                 {clRed, RGB(255, 0, 0)},       {clLime, RGB(0, 255, 0)},     {clSilver, RGB(192, 192, 192)}};
    for (const Case& c : cases) EXPECT_EQ(ColorToRGB(c.color), LongInt(c.rgb)) << "colour " << c.color;
}

TEST_F(Colors, SystemColoursAreMinusIndexPlusOne) {
    // A system colour is stored as -(index + 1), which keeps index 0 apart from black: the window
    // text index 8 becomes -9, and 15 for button faces becomes -16.
    EXPECT_EQ(clWindowText, -9);
    EXPECT_EQ(clBtnFace, -16);
    EXPECT_EQ(clBtnShadow, -(COLOR_BTNSHADOW + 1));
    EXPECT_EQ(clInfoBk, -(COLOR_INFOBK + 1));
    for (int index : {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_BTNFACE, COLOR_HIGHLIGHT, COLOR_INFOBK})
        EXPECT_EQ(ColorToRGB(TColor(-(index + 1))), LongInt(GetSysColor(index))) << "index " << index;
}

TEST_F(Colors, SystemColourFollowsTheSchemeOfTheMoment) {
    int index = COLOR_BTNFACE;
    COLORREF pink = RGB(250, 10, 200);
    SetSysColors(1, &index, &pink);
    EXPECT_EQ(ColorToRGB(clBtnFace), LongInt(pink));
}

}  // namespace
