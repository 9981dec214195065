// KERNEL's Windows directory, as the machine's disk shows it.
#include "system/win16/Kernel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "system/machine/Disk.h"
#include "system/win16/Dos.h"

// Copies the path only when its terminator fits too: the 10 characters of C:\WINDOWS need size 11,
// and size 10 or a null buffer returns 11.
UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
    std::string dir = win16::oem_to_ansi(win16::current_disk().windows_directory());
    if (dir.empty()) return 0;
    if (!buffer || dir.size() >= size) return UINT(std::min<std::size_t>(dir.size() + 1, 0xFFFF));
    std::memcpy(buffer, dir.data(), dir.size());
    buffer[dir.size()] = '\0';
    return UINT(dir.size());
}
