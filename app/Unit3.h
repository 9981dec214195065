// The About box: product name, version, author and contact lines, and the pie that turns.
#pragma once

#include "controls/AnimImag.h"
#include "system/classlib/ExtCtrls.h"
#include "system/classlib/Forms.h"
#include "system/classlib/StdCtrls.h"

// The fields are set by the form reader into the zero-filled allocation.
class TAboutBox : public TForm {
public:
    explicit TAboutBox(TComponent* AOwner) : TForm(AOwner) {}
    const char* ClassName() const override { return "TAboutBox"; }

    TPanel* Panel1;
    TLabel* ProductName;
    TLabel* Version;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TButton* Button1;
    TAnimImage* AnimImage1;
    TLabel* Label5;

    // A click on the picture stops it on the frame on show, or lets it go on from there.
    void AnimImage1Click(TObject* Sender);
    void FormCreate(TObject* Sender);
};

extern TAboutBox* AboutBox;

// Publishes TAboutBox's fields and handlers to the form reader.
void register_unit3();
