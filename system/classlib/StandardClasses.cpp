// The class library's classes published to the form reader: each unit's list stands at the end of its own file; here, the order they are registered in.
#include "system/classlib/ClassRegistry.h"
#include "system/classlib/FormReader.h"
#include "system/classlib/Publishing.h"

namespace classlib {

void register_standard_classes() {
    static bool done = false;
    if (done) return;
    done = true;
    install_form_reader();
    // A class finds its parent registered and the names of its enumerations known; the menus
    // come before the controls that refer to them.
    register_classes_unit();
    register_controls_unit();
    register_wincontrol_unit();
    register_graphiccontrol_unit();
    register_timer_unit();
    register_graphics_unit();
    register_graphic_unit();
    register_bitmap_unit();
    register_icon_unit();
    register_forms_unit();
    register_menus_unit();
    register_stdctrls_unit();
    register_buttons_unit();
    register_extctrls_unit();
    register_spin_unit();
}

}  // namespace classlib
