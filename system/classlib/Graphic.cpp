// TGraphic's change notice; at the end, what it publishes to the form reader.
#include "system/classlib/Graphic.h"

#include "system/classlib/Publishing.h"

void TGraphic::Changed(TObject* sender) {
    (void)sender;
    on_change_(this);
}

// ---- published to the form reader ---------------------------------------------------------------

namespace classlib {

void register_graphic_unit() {
    RegisterClass<TGraphic, TPersistent>("TGraphic");
}

}  // namespace classlib
