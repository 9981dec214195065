// The main window's handlers: start-up, the monitoring tick, the tray icon's clicks and menu, the dialogs, and closing.
#include "app/Unit1.h"

#include "app/Unit2.h"
#include "app/Unit3.h"
#include "system/classlib/Application.h"
#include "system/classlib/ClassRegistry.h"
#include "system/win16/UserIcons.h"
#include "system/win16/User.h"

TForm1* Form1;

namespace {

// LoadIcon does not look at the instance: the program is one module.
const HINSTANCE own_instance{};

}  // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {}

// A program that ends through the quit message never runs FormClose; the buffer goes with the form.
TForm1::~TForm1() { FreeDirBuffer(); }

void TForm1::Timer1Timer(TObject*) {
    if (FirstTick) {
        ShowWindow(Application->Handle(), SW_MINIMIZE);
        FirstTick = false;
        Panel2->SetVisible(false);
        ShowWindow(Application->Handle(), SW_HIDE);
    }
    MeasureSwap();
    // The tip goes first on purpose: writing it sends the shell the new tip with the picture the
    // icon still holds, the one chosen a tick ago, and the picture set next is sent only with the
    // next tip. So from the second tick on the picture lags one check behind the tip, as the
    // program has always shown it; swapping the two lines would change what users see.
    TrayIcon1->SetTip(TipText());
    ShortString name = TrayImageName();
    TrayIcon1->Icon()->SetHandle(LoadIcon(own_instance, name.str().c_str()));
    TrayIcon1->SetEnabled(true);
    if (IsWindowVisible(Handle())) RefreshInfo();
}

void TForm1::FormCreate(TObject*) {
    AllocDirBuffer();
    Panel2->SetAlign(alClient);
    FirstTick = true;
    SwapPercent = 0.0L;
    if (LocateSwapFile() == 0) {
        Close();
        return;
    }
    Timer1->SetEnabled(true);
}

void TForm1::BitBtn1Click(TObject*) { ShowWindow(Handle(), SW_HIDE); }

void TForm1::TrayIcon1Click(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
    ++TrayClicksRunning;
    try {
        switch (Button) {
            case mbLeft:
                RefreshInfo();
                ShowWindow(Handle(), SW_SHOWNORMAL);
                break;
            case mbRight: PopupMenu1->Popup(X, Y); break;
            case mbMiddle: Application->Terminate(); break;
        }
    } catch (...) {
        --TrayClicksRunning;
        throw;
    }
    --TrayClicksRunning;
}

void TForm1::Exit1Click(TObject*) { Application->Terminate(); }

void TForm1::showinfo1Click(TObject*) {
    RefreshInfo();
    ShowWindow(Handle(), SW_SHOWNORMAL);
}

void TForm1::configure1Click(TObject*) {
    if (ShowDialog(BtnBottomDlg) != mrOk) return;
    // The field's bounds are applied when it loses the focus; a button pressed by its mnemonic
    // leaves the focus where it was, so the value is held within them here as well.
    TSpinEdit* field = BtnBottomDlg->SpinEdit1;
    Timer1->SetInterval(Cardinal(field->CheckValue(field->Value())));
}

void TForm1::TrayIcon1DblClick(TObject*, TMouseButton, TShiftState, Integer, Integer) { Close(); }

void TForm1::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
    FreeDirBuffer();
    Application->Terminate();
}

void TForm1::FormCloseQuery(TObject*, bool& CanClose) {
    Timer1->SetEnabled(false);
    if (TrayClicksRunning > 0 && TrayIcon1) {
        // A double click that came while a click's menu or dialog was open: the click's handler
        // returns into the component later, so only the icon goes now.
        TrayIcon1->SetEnabled(false);
        TrayIcon1 = nullptr;
    } else {
        free_and_nil(TrayIcon1);
    }
    CanClose = true;
}

void TForm1::About1Click(TObject*) { ShowDialog(AboutBox); }

void TForm1::RefreshInfo() {
    Win95Gauge1->SetPercent(MeterValue());
    const Integer left = Win95Gauge1->Left();
    const Integer width = Win95Gauge1->Width();
    Label1->SetCaption(SizeLine());
    Label1->SetLeft(CentredLeft(left, width, Label1->Width()));
    Label5->SetCaption(MiddleScaleText());
    Label5->SetLeft(CentredLeft(left, width, Label5->Width()));
    Label6->SetCaption(RightScaleText());
    Label6->SetLeft(RightEndLeft(left, width, Label6->Width(), Integer(Panel1->Width() - Panel1->BevelWidth())));
}

TModalResult TForm1::ShowDialog(TCustomForm* dialog) {
    if (!dialog->Modal()) return dialog->ShowModal();
    // Chosen again while it is open: the dialog that is modal innermost takes the input (it may
    // be another one opened over this one), so that one comes to the front.
    for (TCustomForm* form : classlib::all_forms()) {
        if (form->Modal() && IsWindowEnabled(form->Handle())) {
            form->Show();
            form->SetFocus();
            break;
        }
    }
    return mrNone;
}

void register_unit1() {
    static bool done = false;
    if (done) return;
    RegisterClass<TForm1, TForm>("TForm1")
        .Method<&TForm1::Timer1Timer>("Timer1Timer")
        .Method<&TForm1::FormCreate>("FormCreate")
        .Method<&TForm1::BitBtn1Click>("BitBtn1Click")
        .Method<&TForm1::TrayIcon1Click>("TrayIcon1Click")
        .Method<&TForm1::Exit1Click>("Exit1Click")
        .Method<&TForm1::showinfo1Click>("showinfo1Click")
        .Method<&TForm1::configure1Click>("configure1Click")
        .Method<&TForm1::TrayIcon1DblClick>("TrayIcon1DblClick")
        .Method<&TForm1::FormClose>("FormClose")
        .Method<&TForm1::FormCloseQuery>("FormCloseQuery")
        .Method<&TForm1::About1Click>("About1Click")
        .Field<&TForm1::TrayIcon1>("TrayIcon1")
        .Field<&TForm1::Timer1>("Timer1")
        .Field<&TForm1::Panel1>("Panel1")
        .Field<&TForm1::Label1>("Label1")
        .Field<&TForm1::Label2>("Label2")
        .Field<&TForm1::Label4>("Label4")
        .Field<&TForm1::Label5>("Label5")
        .Field<&TForm1::Label6>("Label6")
        .Field<&TForm1::BitBtn1>("BitBtn1")
        .Field<&TForm1::Win95Gauge1>("Win95Gauge1")
        .Field<&TForm1::Panel2>("Panel2")
        .Field<&TForm1::PopupMenu1>("PopupMenu1")
        .Field<&TForm1::Exit1>("Exit1")
        .Field<&TForm1::configure1>("configure1")
        .Field<&TForm1::showinfo1>("showinfo1")
        .Field<&TForm1::N1>("N1")
        .Field<&TForm1::Label3>("Label3")
        .Field<&TForm1::About1>("About1")
        .Field<&TForm1::N2>("N2");
    done = true;
}
