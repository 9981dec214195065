// Reading the decimal separator from the Windows profile.
// A file of its own, so that a program that only formats does not need KERNEL's profile functions.
#include "system/runtime/Numbers.h"
#include "system/win16/Kernel.h"

void init_decimal_separator() {
    char value[16] = {};
    GetProfileString("intl", "sDecimal", "", value, int(sizeof value));
    DecimalSeparator = value[0] != '\0' ? value[0] : '.';
}
