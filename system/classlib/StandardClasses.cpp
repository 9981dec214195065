// The published face of the class library's own classes, and the names of its colours, cursors, enumerations and sets.
#include <cstring>

#include "system/classlib/Bitmap.h"
#include "system/classlib/ClassRegistry.h"
#include "system/classlib/Controls.h"
#include "system/classlib/FormReader.h"
#include "system/classlib/Forms.h"
#include "system/classlib/Graphics.h"
#include "system/classlib/Icon.h"
#include "system/classlib/Streams.h"
#include "system/classlib/Timer.h"

namespace classlib {
namespace {

// A stored bitmap is its .bmp file preceded by the file's length as a 32-bit little-endian number.
void load_bitmap_data(TBitmap& bitmap, std::span<const Byte> data) {
    if (data.size() < 4) throw EInvalidGraphic("Bitmap data without its length");
    const std::uint32_t length = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                                 std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24;
    if (length != data.size() - 4)
        throw EInvalidGraphic("Bitmap data of " + std::to_string(data.size() - 4) + " bytes where its length says " +
                              std::to_string(length));
    TMemoryStream stream;
    stream.WriteBuffer(data.data() + 4, LongInt(length));
    stream.SetPosition(0);
    bitmap.LoadFromStream(&stream);
}

// A stored icon is its .ico file as it stands.
void load_icon_data(TIcon& icon, std::span<const Byte> data) {
    TMemoryStream stream;
    stream.WriteBuffer(data.data(), LongInt(data.size()));
    stream.SetPosition(0);
    icon.LoadFromStream(&stream);
}

// A control read inside a windowed control lies on it; inside anything else it has nowhere to be.
bool place_control(TControl& control, TComponent* enclosing) {
    auto* parent = dynamic_cast<TWinControl*>(enclosing);
    if (!parent) return false;
    control.SetParent(parent);
    return true;
}

template <class E>
void event_name(const char* name) {
    register_event_type(typeid(E), name);
}

}  // namespace

const NameTable& color_names() {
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

const NameTable& cursor_names() {
    static const NameTable& table = register_names(
        "TCursor", NameTable::Kind::constants,
        {{"crDefault", crDefault}, {"crNone", crNone}, {"crArrow", crArrow}, {"crCross", crCross},
         {"crIBeam", crIBeam}, {"crSize", crSize}, {"crSizeNESW", crSizeNESW}, {"crSizeNS", crSizeNS},
         {"crSizeNWSE", crSizeNWSE}, {"crSizeWE", crSizeWE}, {"crUpArrow", crUpArrow},
         {"crHourGlass", crHourGlass}, {"crDrag", crDrag}, {"crNoDrop", crNoDrop}, {"crHSplit", crHSplit},
         {"crVSplit", crVSplit}, {"crMultiDrag", crMultiDrag}});
    return table;
}

void register_standard_classes() {
    static bool done = false;
    if (done) return;
    done = true;
    install_form_reader();

    event_name<TNotifyEvent>("TNotifyEvent");
    event_name<TMouseEvent>("TMouseEvent");
    event_name<TMouseMoveEvent>("TMouseMoveEvent");
    event_name<TKeyEvent>("TKeyEvent");
    event_name<TKeyPressEvent>("TKeyPressEvent");
    event_name<TCloseEvent>("TCloseEvent");
    event_name<TCloseQueryEvent>("TCloseQueryEvent");

    register_enum<TAlign>("TAlign", {{"alNone", alNone}, {"alTop", alTop}, {"alBottom", alBottom},
                                     {"alLeft", alLeft}, {"alRight", alRight}, {"alClient", alClient}});
    register_enum<TDragMode>("TDragMode", {{"dmManual", dmManual}, {"dmAutomatic", dmAutomatic}});
    register_enum<TPenStyle>("TPenStyle", {{"psSolid", psSolid}, {"psDash", psDash}, {"psDot", psDot},
                                           {"psDashDot", psDashDot}, {"psDashDotDot", psDashDotDot},
                                           {"psClear", psClear}, {"psInsideFrame", psInsideFrame}});
    register_enum<TPenMode>("TPenMode",
                            {{"pmBlack", pmBlack}, {"pmWhite", pmWhite}, {"pmNop", pmNop}, {"pmNot", pmNot},
                             {"pmCopy", pmCopy}, {"pmNotCopy", pmNotCopy}, {"pmMergePenNot", pmMergePenNot},
                             {"pmMaskPenNot", pmMaskPenNot}, {"pmMergeNotPen", pmMergeNotPen},
                             {"pmMaskNotPen", pmMaskNotPen}, {"pmMerge", pmMerge}, {"pmNotMerge", pmNotMerge},
                             {"pmMask", pmMask}, {"pmNotMask", pmNotMask}, {"pmXor", pmXor},
                             {"pmNotXor", pmNotXor}});
    register_enum<TBrushStyle>("TBrushStyle", {{"bsSolid", bsSolid}, {"bsClear", bsClear}});
    register_enum<TFontPitch>("TFontPitch", {{"fpDefault", fpDefault}, {"fpVariable", fpVariable}, {"fpFixed", fpFixed}});
    const NameTable& font_styles =
        register_names("TFontStyles", NameTable::Kind::set,
                       {{"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}});

    RegisterClass<TPersistent>("TPersistent");
    RegisterClass<TComponent, TPersistent>("TComponent").Property("Tag", &TComponent::SetTag);
    // What every control publishes; each class adds the inherited properties it shows.
    RegisterClass<TControl, TComponent>("TControl")
        .Property<Integer>("Left", &TControl::SetLeft)
        .Property<Integer>("Top", &TControl::SetTop)
        .Property<Integer>("Width", &TControl::SetWidth)
        .Property<Integer>("Height", &TControl::SetHeight)
        .Property("Cursor", &TControl::SetCursor, cursor_names())
        .Property("Hint", &TControl::SetHint)
        .Placement(&place_control);
    RegisterClass<TWinControl, TControl>("TWinControl");
    RegisterClass<TGraphicControl, TControl>("TGraphicControl");
    RegisterClass<TCustomControl, TWinControl>("TCustomControl");
    RegisterClass<TTimer, TComponent>("TTimer")
        .Property("Enabled", &TTimer::SetEnabled)
        .Property("Interval", &TTimer::SetInterval)
        .Property("OnTimer", &TTimer::SetOnTimer);

    RegisterClass<TGraphicsObject, TPersistent>("TGraphicsObject");
    RegisterClass<TFont, TGraphicsObject>("TFont")
        .Property("Color", &TFont::SetColor, color_names())
        .Property("Height", &TFont::SetHeight)
        .Property("Name", &TFont::SetName)
        .Property("Pitch", &TFont::SetPitch)
        .Property("Size", &TFont::SetSize)
        .Property("Style", &TFont::SetStyle, font_styles);
    RegisterClass<TPen, TGraphicsObject>("TPen")
        .Property("Color", &TPen::SetColor, color_names())
        .Property("Mode", &TPen::SetMode)
        .Property("Style", &TPen::SetStyle)
        .Property("Width", &TPen::SetWidth);
    RegisterClass<TBrush, TGraphicsObject>("TBrush")
        .Property("Color", &TBrush::SetColor, color_names())
        .Property("Style", &TBrush::SetStyle);
    RegisterClass<TGraphic, TPersistent>("TGraphic");
    RegisterClass<TBitmap, TGraphic>("TBitmap").Binary("Data", &load_bitmap_data);
    RegisterClass<TIcon, TGraphic>("TIcon").Binary("Data", &load_icon_data);
    register_form_classes();
    register_control_classes();
}

}  // namespace classlib
