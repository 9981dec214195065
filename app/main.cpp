// brindlow on the host: locates the swap file, measures it once and prints what the tray would show.
#include <cstdio>

#include "app/Unit1.h"
#include "system/machine/host/HostMachine.h"
#include "system/runtime/Numbers.h"

int main() {
    host::HostMachine machine;
    init_decimal_separator();

    TForm1 form;
    form.AllocDirBuffer();
    if (form.LocateSwapFile() == 0) {
        const std::string& why = machine.problem();
        std::fprintf(stderr, "brindlow: the swap file's location is unknown%s%s\n", why.empty() ? "" : ": ",
                     why.c_str());
        return 1;
    }
    form.MeasureSwap();
    for (const ShortString& line : {form.TipText(), form.TrayImageName()}) std::printf("%s\n", line.str().c_str());
    std::printf("%d\n", int(form.MeterValue()));
    for (const ShortString& line : {form.MiddleScaleText(), form.RightScaleText()})
        std::printf("%s\n", line.str().c_str());
    return 0;
}
