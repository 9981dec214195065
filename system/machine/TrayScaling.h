// Tray pictures at the sizes a host asks for.
#pragma once

#include "system/machine/Tray.h"

namespace machine {

// The picture at width x height, its shape kept and centred, alpha 0 around it.
TrayPicture scale_tray_picture(const TrayPicture& picture, int width, int height);

}  // namespace machine
