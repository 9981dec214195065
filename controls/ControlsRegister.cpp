// The published properties of TW95Meter and TAnimImage, in the order their classes declare them.
#include "controls/ControlsRegister.h"

#include "controls/AnimImag.h"
#include "controls/W95Meter.h"
#include "system/classlib/ClassRegistry.h"

void register_controls() {
    using classlib::color_names;
    using classlib::cursor_names;
    classlib::register_enum<StyleType>("StyleType",
                                       {{"st95None", st95None}, {"st95Lowered", st95Lowered}, {"st95Raised", st95Raised}});
    classlib::register_enum<DirectionSet>("DirectionSet", {{"DForward", DForward}, {"DBackward", DBackward}});

    RegisterClass<TW95Meter, TGraphicControl>("TW95Meter")
        .Property("OnClick", &TControl::SetOnClick)
        .Property("OnDblClick", &TControl::SetOnDblClick)
        .Property("OnMouseDown", &TControl::SetOnMouseDown)
        .Property("OnMouseMove", &TControl::SetOnMouseMove)
        .Property("OnMouseUp", &TControl::SetOnMouseUp)
        .Property("Cursor", &TControl::SetCursor, cursor_names())
        .Property("EdgeStyle", &TW95Meter::SetEdgeStyle)
        .Property("SegmentGap", &TW95Meter::SetSegmentGap)
        .Property("SegmentWidth", &TW95Meter::SetSegmentWidth)
        .Property("SegmentColor", &TW95Meter::SetSegmentColor, color_names())
        .Property("BackGroundColor", &TW95Meter::SetBackGroundColor, color_names())
        .Property("Percent", &TW95Meter::SetPercent)
        .Property<Integer>("Width", &TControl::SetWidth)
        .Property<Integer>("Height", &TControl::SetHeight);

    RegisterClass<TAnimImage, TGraphicControl>("TAnimImage")
        .Property("Align", &TControl::SetAlign)
        .Property("AutoSize", &TAnimImage::SetAutoSize)
        .Property("ImageCount", &TAnimImage::SetImageCount)
        .Property("Center", &TAnimImage::SetCenter)
        .Property("Continuous", &TAnimImage::SetContinuous)
        .Property("Interval", &TAnimImage::SetInterval)
        .Property("DragCursor", &TControl::SetDragCursor, cursor_names())
        .Property("DragMode", &TControl::SetDragMode)
        .Property("Direction", &TAnimImage::SetDirection)
        .Property("Enabled", &TControl::SetEnabled)
        .Property("ParentShowHint", &TControl::SetParentShowHint)
        .Object("Picture", &TAnimImage::Picture)
        .Property("PopupMenu", &TControl::SetPopupMenu)
        .Property("ShowHint", &TControl::SetShowHint)
        .Property("Stretch", &TAnimImage::SetStretch)
        .Property("Visible", &TControl::SetVisible)
        .Property("OnClick", &TControl::SetOnClick)
        .Property("OnDblClick", &TControl::SetOnDblClick)
        .Property("OnDragDrop", &TControl::SetOnDragDrop)
        .Property("OnDragOver", &TControl::SetOnDragOver)
        .Property("OnEndDrag", &TControl::SetOnEndDrag)
        .Property("OnMouseDown", &TControl::SetOnMouseDown)
        .Property("OnMouseUp", &TControl::SetOnMouseUp)
        .Property("OnMouseMove", &TControl::SetOnMouseMove);
}
