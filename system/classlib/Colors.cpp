// Turning the library's colour values into RGB.
#include "system/classlib/Colors.h"

#include "system/win16/User.h"

LongInt ColorToRGB(TColor color) {
    if (color < 0) return LongInt(GetSysColor(int(-(color + 1))));
    return color;
}
