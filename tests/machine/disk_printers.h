// Readable failure output for the disk driver's result types.
#pragma once

#include <ostream>

#include "system/machine/Disk.h"

namespace machine {

inline void PrintTo(DosError e, std::ostream* os) { *os << "DOS error " << static_cast<int>(e); }

}  // namespace machine
