// TScreen: the display's size and resolution, and the program's forms.
#include "system/classlib/Screen.h"

#include "system/win16/User.h"

// Answers questions about the display and the program's forms by asking the system or the class
// library afresh, keeping no copy.
TScreen* Screen = nullptr;

Integer TScreen::PixelsPerInch() const { return classlib::screen_pixels_per_inch(); }
Integer TScreen::Width() const { return Integer(GetSystemMetrics(SM_CXSCREEN)); }
Integer TScreen::Height() const { return Integer(GetSystemMetrics(SM_CYSCREEN)); }

// The handle is compared as well, so a form counts only when its own window is the active one.
TCustomForm* TScreen::ActiveForm() const {
    HWND active = GetActiveWindow();
    TCustomForm* form = classlib::form_of_window(active);
    return form && form->Handle() == active ? form : nullptr;
}

int TScreen::FormCount() const { return int(classlib::all_forms().size()); }
TCustomForm* TScreen::Forms(int index) const { return classlib::all_forms().at(std::size_t(index)); }
