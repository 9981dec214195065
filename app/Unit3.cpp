// The About box's handlers and its part in the form reader.
#include "app/Unit3.h"

#include "system/classlib/ClassRegistry.h"

TAboutBox* AboutBox;

void TAboutBox::AnimImage1Click(TObject*) { AnimImage1->SetContinuous(!AnimImage1->Continuous()); }

// The stored form says so already; the animation runs from start-up whatever it says.
void TAboutBox::FormCreate(TObject*) { AnimImage1->SetContinuous(true); }

void register_unit3() {
    static bool done = false;
    if (done) return;
    RegisterClass<TAboutBox, TForm>("TAboutBox")
        .Method<&TAboutBox::AnimImage1Click>("AnimImage1Click")
        .Method<&TAboutBox::FormCreate>("FormCreate")
        .Field<&TAboutBox::Panel1>("Panel1")
        .Field<&TAboutBox::ProductName>("ProductName")
        .Field<&TAboutBox::Version>("Version")
        .Field<&TAboutBox::Label1>("Label1")
        .Field<&TAboutBox::Label2>("Label2")
        .Field<&TAboutBox::Label3>("Label3")
        .Field<&TAboutBox::Label4>("Label4")
        .Field<&TAboutBox::Button1>("Button1")
        .Field<&TAboutBox::AnimImage1>("AnimImage1")
        .Field<&TAboutBox::Label5>("Label5");
    done = true;
}
