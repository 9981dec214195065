// The properties dialog: the interval of the swap file's check, entered in milliseconds.
#pragma once

#include "system/classlib/ExtCtrls.h"
#include "system/classlib/Forms.h"
#include "system/classlib/Spin.h"
#include "system/classlib/StdCtrls.h"

// No code of its own: the main window shows it modally and reads SpinEdit1 after OK. The fields
// are set by the form reader into the zero-filled allocation.
class TBtnBottomDlg : public TForm {
public:
    explicit TBtnBottomDlg(TComponent* AOwner) : TForm(AOwner) {}
    const char* ClassName() const override { return "TBtnBottomDlg"; }

    TPanel* Panel1;
    TSpinEdit* SpinEdit1;
    TLabel* Label1;
    TLabel* LAbel2;
    TButton* Button1;
    TButton* Button2;
};

extern TBtnBottomDlg* BtnBottomDlg;

// Publishes TBtnBottomDlg's fields to the form reader.
void register_unit2();
