// TScreen: what the program knows of the screen (size, resolution) and of its forms on it.
#pragma once

#include "system/classlib/Forms.h"

// Every figure is asked of the display when it is read, so a test may change the screen at any time.
class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* AOwner) : TComponent(AOwner) {}
    const char* ClassName() const override { return "TScreen"; }

    // The display's vertical resolution, which the forms scale to.
    Integer PixelsPerInch() const;
    Integer Width() const;
    Integer Height() const;
    // The form whose window is the active window; null for none.
    TCustomForm* ActiveForm() const;
    int FormCount() const;
    TCustomForm* Forms(int index) const;
};

// Made and freed with the application (classlib::ApplicationScope).
extern TScreen* Screen;
