// The properties dialog's part in the form reader.
#include "app/Unit2.h"

#include "system/classlib/ClassRegistry.h"

// Holds the dialog's global pointer and registers its class and component fields by name for the
// form reader.
TBtnBottomDlg* BtnBottomDlg;

void register_unit2() {
    static bool done = false;
    if (done) return;
    RegisterClass<TBtnBottomDlg, TForm>("TBtnBottomDlg")
        .Field<&TBtnBottomDlg::Panel1>("Panel1")
        .Field<&TBtnBottomDlg::SpinEdit1>("SpinEdit1")
        .Field<&TBtnBottomDlg::Label1>("Label1")
        .Field<&TBtnBottomDlg::LAbel2>("LAbel2")
        .Field<&TBtnBottomDlg::Button1>("Button1")
        .Field<&TBtnBottomDlg::Button2>("Button2");
    // Set last, so a registration that throws is tried again on the next call.
    done = true;
}
