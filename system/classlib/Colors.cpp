// Turning the library's colour values into RGB, and their names as forms store them.
#include "system/classlib/Colors.h"

#include "system/classlib/ClassRegistry.h"
#include "system/win16/User.h"

// Colours reach the rest of the program as one signed number, which ColorToRGB resolves and
// color_names pairs with its constant's name. A value of 0 or more is already RGB and passes
// through untouched. A negative one goes to GetSysColor on each call, with nothing cached, so a
// result kept by a caller goes stale when the user changes the scheme.
LongInt ColorToRGB(TColor color) {
    // Undoes system_color: clBtnFace is -(15 + 1) = -16, and -(-16 + 1) gives index 15 again. The
    // offset of 1 keeps index 0 negative: clScrollBar is -1, not 0, which is black.
    if (color < 0) return LongInt(GetSysColor(int(-(color + 1))));
    return color;
}

namespace classlib {

// The colour constants by name, as forms store them.
const NameTable& color_names() {
    // The local static registers the table on the first call and later calls return the same one.
    // clLtGray equals clSilver and clDkGray equals clGray, so a value alone cannot tell those
    // names apart.
    static const NameTable& table = register_names(
        "TColor", NameTable::Kind::constants,
        {{"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
         {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
         {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
         {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clLtGray", clLtGray},
         {"clDkGray", clDkGray}, {"clWhite", clWhite}, {"clScrollBar", clScrollBar},
         {"clBackground", clBackground}, {"clActiveCaption", clActiveCaption},
         {"clInactiveCaption", clInactiveCaption}, {"clMenu", clMenu}, {"clWindow", clWindow},
         {"clWindowFrame", clWindowFrame}, {"clMenuText", clMenuText}, {"clWindowText", clWindowText},
         {"clCaptionText", clCaptionText}, {"clActiveBorder", clActiveBorder},
         {"clInactiveBorder", clInactiveBorder}, {"clAppWorkSpace", clAppWorkSpace},
         {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText}, {"clBtnFace", clBtnFace},
         {"clBtnShadow", clBtnShadow}, {"clGrayText", clGrayText}, {"clBtnText", clBtnText},
         {"clInactiveCaptionText", clInactiveCaptionText}, {"clBtnHighlight", clBtnHighlight},
         {"cl3DDkShadow", cl3DDkShadow}, {"cl3DLight", cl3DLight}, {"clInfoText", clInfoText},
         {"clInfoBk", clInfoBk}});
    return table;
}

}  // namespace classlib
