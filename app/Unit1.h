// The main window of the swap monitor: the timer's cycle, the tray icon with its menu, the information window, and the figures of the swap file it watches.
#pragma once

#include "controls/W95Meter.h"
#include "system/classlib/Buttons.h"
#include "system/classlib/ExtCtrls.h"
#include "system/classlib/Forms.h"
#include "system/classlib/Menus.h"
#include "system/classlib/StdCtrls.h"
#include "system/classlib/Timer.h"
#include "system/runtime/Real48.h"
#include "system/runtime/ShortString.h"
#include "system/win16/Dos.h"
#include "system/win16/WinTypes.h"
#include "tray/TrayIcon.h"

// The fields have no initializers: the allocation is zero-filled, and the form reader sets the
// component fields while the form is being read.
class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* AOwner);
    ~TForm1() override;
    const char* ClassName() const override { return "TForm1"; }

    TTrayIcon* TrayIcon1;
    TTimer* Timer1;
    TPanel* Panel1;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Label6;
    TBitBtn* BitBtn1;
    TW95Meter* Win95Gauge1;
    TPanel* Panel2;
    TPopupMenu* PopupMenu1;
    TMenuItem* Exit1;
    TMenuItem* configure1;
    TMenuItem* showinfo1;
    TMenuItem* N1;
    TLabel* Label3;
    TMenuItem* About1;
    TMenuItem* N2;

    bool FirstTick;
    Real48 SwapPercent;
    TSearchRec SwapFileRec;
    ShortString SwapDir;
    char* DirBuffer;  // 256 bytes from FormCreate to FormClose
    // Where the later DOS has a long-name find, it carries the size whole, which the record's
    // 32 bits cannot; written, as the record is, only by a search that finds the file.
    TLongSearchRec SwapFileLongRec;
    bool HasLongFind;  // whether the last search had the long-name find to ask

    void Timer1Timer(TObject* Sender);
    void FormCreate(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void TrayIcon1Click(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void Exit1Click(TObject* Sender);
    void showinfo1Click(TObject* Sender);
    void configure1Click(TObject* Sender);
    void TrayIcon1DblClick(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void About1Click(TObject* Sender);

    // Brings the information window's meter and labels up to date with the last tick.
    void RefreshInfo();

    // The buffer starts zero-filled, so that no text can be read from it that nobody wrote.
    void AllocDirBuffer() {
        FreeDirBuffer();
        DirBuffer = new char[256]();
    }
    void FreeDirBuffer() {
        delete[] DirBuffer;
        DirBuffer = nullptr;
    }

    // Finds the folder of the swap file once; 0 when there is no usable location.
    Integer LocateSwapFile();
    // Searches the swap file again and stores its share of the space it could take.
    void MeasureSwap();
    // "12.3 MB (45 %)"
    ShortString FormatFigures();
    // "ICON_" and the number of the tray image for the share.
    ShortString TrayImageName();
    // The tray icon's tip.
    ShortString TipText();

    // The information window's figures, in the order its refresh writes them. The scale values
    // ask for the free space anew, each for itself.
    Integer MeterValue();
    ShortString SizeLine() { return FormatFigures(); }
    ShortString MiddleScaleText();
    ShortString RightScaleText();
    // Where a label of the given width goes: centred on the meter's middle, or on its right end
    // as far as it ends by roomRight.
    static Integer CentredLeft(Integer meterLeft, Integer meterWidth, Integer labelWidth);
    static Integer RightEndLeft(Integer meterLeft, Integer meterWidth, Integer labelWidth, Integer roomRight);

private:
    void SearchSwapFile();
    // The size the last search found that can be told whole, in bytes.
    Extended SwapSize() const;
    // The free space of drive C: in bytes, -1 for an invalid drive.
    static Extended FreeSpace();
    // Shows the dialog modally, or, when it is showing already, brings forward the dialog that
    // takes the input now.
    TModalResult ShowDialog(TCustomForm* dialog);

    // How many of the tray icon's click handlers are running; while one is, the component must
    // outlive it, so closing only takes the icon away and leaves the component to the form.
    int TrayClicksRunning;
};

extern TForm1* Form1;

// Publishes TForm1's fields and handlers to the form reader.
void register_unit1();
