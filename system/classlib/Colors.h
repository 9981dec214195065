// TColor, the library's colour value (an RGB colour or a system colour), the named colours and ColorToRGB.
#pragma once

#include "system/win16/WinTypes.h"

// 0 or more: an RGB colour laid out as 0x00BBGGRR. Negative: -(n + 1) names system colour n, which
// is looked up each time a pen, brush or font is made from it, so it follows the colour scheme.
using TColor = LongInt;

namespace classlib {

constexpr TColor rgb(Byte r, Byte g, Byte b) { return TColor(r | (g << 8) | (b << 16)); }
constexpr TColor system_color(int index) { return TColor(-(index + 1)); }

}  // namespace classlib

constexpr TColor clBlack = classlib::rgb(0, 0, 0);
constexpr TColor clMaroon = classlib::rgb(128, 0, 0);
constexpr TColor clGreen = classlib::rgb(0, 128, 0);
constexpr TColor clOlive = classlib::rgb(128, 128, 0);
constexpr TColor clNavy = classlib::rgb(0, 0, 128);
constexpr TColor clPurple = classlib::rgb(128, 0, 128);
constexpr TColor clTeal = classlib::rgb(0, 128, 128);
constexpr TColor clGray = classlib::rgb(128, 128, 128);
constexpr TColor clSilver = classlib::rgb(192, 192, 192);
constexpr TColor clRed = classlib::rgb(255, 0, 0);
constexpr TColor clLime = classlib::rgb(0, 255, 0);
constexpr TColor clYellow = classlib::rgb(255, 255, 0);
constexpr TColor clBlue = classlib::rgb(0, 0, 255);
constexpr TColor clFuchsia = classlib::rgb(255, 0, 255);
constexpr TColor clAqua = classlib::rgb(0, 255, 255);
constexpr TColor clWhite = classlib::rgb(255, 255, 255);
constexpr TColor clLtGray = clSilver;
constexpr TColor clDkGray = clGray;

constexpr TColor clScrollBar = classlib::system_color(0);
constexpr TColor clBackground = classlib::system_color(1);
constexpr TColor clActiveCaption = classlib::system_color(2);
constexpr TColor clInactiveCaption = classlib::system_color(3);
constexpr TColor clMenu = classlib::system_color(4);
constexpr TColor clWindow = classlib::system_color(5);
constexpr TColor clWindowFrame = classlib::system_color(6);
constexpr TColor clMenuText = classlib::system_color(7);
constexpr TColor clWindowText = classlib::system_color(8);
constexpr TColor clCaptionText = classlib::system_color(9);
constexpr TColor clActiveBorder = classlib::system_color(10);
constexpr TColor clInactiveBorder = classlib::system_color(11);
constexpr TColor clAppWorkSpace = classlib::system_color(12);
constexpr TColor clHighlight = classlib::system_color(13);
constexpr TColor clHighlightText = classlib::system_color(14);
constexpr TColor clBtnFace = classlib::system_color(15);
constexpr TColor clBtnShadow = classlib::system_color(16);
constexpr TColor clGrayText = classlib::system_color(17);
constexpr TColor clBtnText = classlib::system_color(18);
constexpr TColor clInactiveCaptionText = classlib::system_color(19);
constexpr TColor clBtnHighlight = classlib::system_color(20);
constexpr TColor cl3DDkShadow = classlib::system_color(21);
constexpr TColor cl3DLight = classlib::system_color(22);
constexpr TColor clInfoText = classlib::system_color(23);
constexpr TColor clInfoBk = classlib::system_color(24);

// The RGB value of color (0x00BBGGRR): system colours through GetSysColor, at the time of the call.
LongInt ColorToRGB(TColor color);
