// user32 on the 32-bit side: what it reports of USER's windows, in 32-bit handles.
#include "system/win16/User.h"
#include "system/win16/Win32Builtins.h"

namespace win16 {

std::vector<Export32> user32_exports() {
    return {
        export32("GetCapture", [] { return hwnd32_of(::GetCapture()); }),
    };
}

}  // namespace win16
