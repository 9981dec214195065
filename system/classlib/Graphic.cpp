// TGraphic's change notice.
#include "system/classlib/Graphic.h"

void TGraphic::Changed(TObject* sender) {
    (void)sender;
    on_change_(this);
}
