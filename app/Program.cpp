// The program's entry: the units' initialisation, the application's title, its three forms, the message loop and the end.
#include "app/Program.h"

#include <algorithm>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "controls/ControlsRegister.h"
#include "system/classlib/Application.h"
#include "system/classlib/ClassRegistry.h"
#include "system/runtime/ExitProc.h"
#include "system/runtime/Numbers.h"
#include "system/win16/User.h"
#include "tray/Call32.h"
#include "tray/TrayIcon.h"

namespace {

TExitProc SavedExitProc;

// Runs before the bridge's exit procedure. A Halt that ends the program while the icon is shown
// takes the icon away here, while the bridge can still reach the shell; the forms are freed only
// after the chain has run, when the bridge is gone.
void ProgramExit() {
    ExitProc = SavedExitProc;
    // Form1 may have been freed already, when it closed before it became the main form.
    if (!Form1 || std::ranges::find(classlib::all_forms(), Form1) == classlib::all_forms().end()) return;
    if (Form1->TrayIcon1) Form1->TrayIcon1->SetEnabled(false);
}

void initialise_units() {
    init_decimal_separator();
    Call32Init();
    SavedExitProc = ExitProc;
    ExitProc = ProgramExit;
    classlib::register_standard_classes();
    register_controls();
    register_tray();
    register_unit1();
    register_unit2();
    register_unit3();
}

void forget_forms() {
    Form1 = nullptr;
    BtnBottomDlg = nullptr;
    AboutBox = nullptr;
}

}  // namespace

int RunBrindlow() {
    ExitCode = 0;
    try {
        initialise_units();
        classlib::ApplicationScope application;
        Application->SetTitle("Brindlow");
        Application->CreateForm(Form1);
        Application->CreateForm(BtnBottomDlg);
        Application->CreateForm(AboutBox);
        Application->Run();
    } catch (const HaltRequested& halt) {
        forget_forms();
        return halt.code;
    } catch (const Exception& error) {
        // An error nobody handled before the loop ran (a window or a timer the system refused
        // while the forms were made): the forms are gone already; the box says what it was and
        // the program ends as the run time ends on such an error, through the exit procedures
        // with code 1.
        forget_forms();
        MessageBox(HWND{}, error.Message().c_str(), "Brindlow", MB_OK | MB_ICONSTOP);
        ExitCode = 1;
        RunExitProcs();
        return ExitCode;
    }
    forget_forms();
    RunExitProcs();
    return ExitCode;
}
