// The main window of the swap monitor: the state and figures of the swap file it watches.
#pragma once

#include "system/runtime/Real48.h"
#include "system/runtime/ShortString.h"
#include "system/win16/Dos.h"
#include "system/win16/WinTypes.h"

class TForm1 {
public:
    TForm1() = default;
    ~TForm1() { FreeDirBuffer(); }
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    bool FirstTick = false;
    Real48 SwapPercent;
    TSearchRec SwapFileRec{};
    ShortString SwapDir;
    char* DirBuffer = nullptr;  // 256 bytes while the window lives

    // FormCreate and FormClose take and give back the directory buffer; it starts zero-filled so
    // that no text can be read from it that nobody wrote.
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
    // Where a label of the given width goes: centred on the meter's middle, or on its right end.
    static Integer CentredLeft(Integer meterLeft, Integer meterWidth, Integer labelWidth);
    static Integer RightEndLeft(Integer meterLeft, Integer meterWidth, Integer labelWidth);

private:
    void SearchSwapFile();
    LongInt SwapSize() const;
};
