// Tray pictures at the size a host gives: area averaging down, whole-factor sharp pixels up.
#pragma once

#include "system/machine/Tray.h"

namespace machine {

// No host gives more; a bigger request is a forged or broken size, not a reason to allocate.
constexpr int MaxTrayPictureSide = 4096;

// The picture placed in a width x height picture: the largest box of its shape that fits, centred,
// with alpha 0 around it. Smaller than the picture: each pixel is the area-weighted mean of the
// source pixels it covers, the colour averaged with its alpha (premultiplied, then divided
// again), so edges are smooth and a pixel half over the clear background is half clear.
// As large or larger: each source pixel becomes a square of the largest whole factor that fits,
// so the 16-colour pictures stay sharp. A side outside 1..MaxTrayPictureSide, or an empty
// picture, gives an empty picture (0 x 0).
TrayPicture scale_tray_picture(const TrayPicture& picture, int width, int height);

}  // namespace machine
