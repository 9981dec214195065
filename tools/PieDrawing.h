// Raster rules of the pie charts: the flat tray pies and the tilted, thick pies of the
// application icon and the About box's strip.
#pragma once

#include "tools/ImageFiles.h"

namespace tools {

// How far round from twelve o'clock, clockwise, the direction (dx, up) points, in turns [0, 1).
// The four axes come out exactly as 0, 1/4, 1/2 and 3/4; the origin counts as 0.
double turns_from_noon(double dx, double up);

// Whether a direction at `turns` lies in the sector that starts at `start` and runs clockwise
// for `length` turns (0: empty, 1 or more: the whole disc).
bool in_sector(double turns, double start, double length);

// The tray picture: a 32 x 32 disc, 31 pixels across, centred on pixel (15, 15), green with a red
// sector of red_twentieths / 20 of a turn from twelve o'clock. A pixel belongs to the disc when its
// centre lies within 15.5 pixels of the disc's centre, and is red when the direction of its centre
// is less than the sector's length round from twelve o'clock (the centre pixel counts as
// twelve o'clock). Everything else is Clear.
Picture draw_flat_pie(int red_twentieths);

// A thick disc seen obliquely from above: an elliptic top face, a vertical side and the lower
// half of the bottom face's rim, outlined in black. Coordinates are in pixels, pixel (x, y)
// covering [x, x + 1) x [y, y + 1); a pixel belongs to a region when its centre does.
struct TiltedPie {
  int width = 32;
  int height = 32;
  double centre_x = 16;   // centre of the top face
  double centre_y = 12;
  double radius_x = 15;   // semi-axes of the top face
  double radius_y = 9;
  double depth = 5;       // how far the bottom face lies below the top face
  Colour background = Colour::Clear;
  Colour top = Colour::Green;
  Colour side = Colour::DarkGreen;
  Colour slice_top = Colour::Red;
  Colour slice_side = Colour::DarkRed;
  double slice_start = 0;  // turns from twelve o'clock on the disc itself, clockwise
  double slice_length = 0;
};

Picture draw_tilted_pie(const TiltedPie& pie);

}  // namespace tools
