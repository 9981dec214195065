// Draws the pies pixel by pixel from their geometric rules, so that every image is reproducible.
#include "tools/PieDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace tools {

double turns_from_noon(double dx, double up) {
  // Each quarter is told apart by signs alone, so that a direction along an axis never lands
  // a rounding error away from a sector boundary on it.
  constexpr double per_turn = 2 * std::numbers::pi;
  if (dx >= 0 && up > 0) return 0.00 + std::atan2(dx, up) / per_turn;
  if (dx > 0 && up <= 0) return 0.25 + std::atan2(-up, dx) / per_turn;
  if (dx <= 0 && up < 0) return 0.50 + std::atan2(-dx, -up) / per_turn;
  if (dx < 0 && up >= 0) return 0.75 + std::atan2(up, -dx) / per_turn;
  return 0;
}

bool in_sector(double turns, double start, double length) {
  if (length <= 0) return false;
  if (length >= 1) return true;
  double from_start = turns - start;
  from_start -= std::floor(from_start);
  return from_start < length;
}

Picture draw_flat_pie(int red_twentieths) {
  constexpr int size = 32;
  constexpr int centre = 15;
  constexpr double radius = 15.5;
  Picture picture(size, size, Colour::Clear);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int dx = x - centre;
      const int up = centre - y;
      if (dx * dx + up * up > radius * radius) continue;
      // Twentieths rather than a fraction, so the quarter boundaries compare exactly.
      const bool red = 20 * turns_from_noon(dx, up) < red_twentieths;
      picture.at(x, y) = red ? Colour::Red : Colour::Green;
    }
  }
  return picture;
}

namespace {

enum class Region { Outside, Top, Side };

struct Layout {
  const TiltedPie& pie;

  // Top-face coordinates scaled to the unit circle, up positive.
  double unit_x(double px) const { return (px - pie.centre_x) / pie.radius_x; }
  double unit_up(double py) const { return (pie.centre_y - py) / pie.radius_y; }

  Region region_at(int x, int y) const {
    const double u = unit_x(x + 0.5);
    const double v = unit_up(y + 0.5);
    if (u * u + v * v <= 1) return Region::Top;
    return below_top(u, y);
  }

  Region below_top(double u, int y) const {
    if (std::abs(u) > 1) return Region::Outside;
    const double py = y + 0.5;
    if (py < pie.centre_y) return Region::Outside;
    if (py <= pie.centre_y + pie.depth) return Region::Side;
    const double w = (pie.centre_y + pie.depth - py) / pie.radius_y;
    return u * u + w * w <= 1 ? Region::Side : Region::Outside;
  }

  // A point of the side lies under the front rim at the same column.
  double side_turns(int x) const {
    const double u = std::clamp(unit_x(x + 0.5), -1.0, 1.0);
    return turns_from_noon(u, -std::sqrt(1 - u * u));
  }

  Colour colour_at(int x, int y, Region region) const {
    if (region == Region::Top) {
      const double t = turns_from_noon(unit_x(x + 0.5), unit_up(y + 0.5));
      return in_sector(t, pie.slice_start, pie.slice_length) ? pie.slice_top : pie.top;
    }
    return in_sector(side_turns(x), pie.slice_start, pie.slice_length) ? pie.slice_side : pie.side;
  }
};

template <typename Plot>
void trace_line(int x0, int y0, int x1, int y1, Plot plot) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    plot(x0, y0);
    if (x0 == x1 && y0 == y1) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

}  // namespace

Picture draw_tilted_pie(const TiltedPie& pie) {
  const Layout layout{pie};
  Picture picture(pie.width, pie.height, pie.background);
  std::vector<Region> regions(std::size_t(pie.width) * pie.height, Region::Outside);
  auto region = [&](int x, int y) {
    return picture.contains(x, y) ? regions[std::size_t(y) * pie.width + x] : Region::Outside;
  };
  for (int y = 0; y < pie.height; ++y) {
    for (int x = 0; x < pie.width; ++x) {
      const Region r = layout.region_at(x, y);
      regions[std::size_t(y) * pie.width + x] = r;
      if (r != Region::Outside) picture.at(x, y) = layout.colour_at(x, y, r);
    }
  }

  // Outline: the shape's own edge pixels (a 4-neighbour outside keeps it one pixel thin on
  // diagonals) and the front rim where the top face meets the side.
  for (int y = 0; y < pie.height; ++y) {
    for (int x = 0; x < pie.width; ++x) {
      const Region r = region(x, y);
      if (r == Region::Outside) continue;
      const bool edge = region(x - 1, y) == Region::Outside || region(x + 1, y) == Region::Outside ||
                        region(x, y - 1) == Region::Outside || region(x, y + 1) == Region::Outside;
      const bool rim = r == Region::Top && region(x, y + 1) == Region::Side;
      if (edge || rim) picture.at(x, y) = Colour::Black;
    }
  }

  if (pie.slice_length <= 0 || pie.slice_length >= 1) return picture;
  const int cx = int(std::floor(pie.centre_x));
  const int cy = int(std::floor(pie.centre_y));
  for (double boundary : {pie.slice_start, pie.slice_start + pie.slice_length}) {
    const double angle = 2 * std::numbers::pi * boundary;
    const double rim_x = pie.centre_x + pie.radius_x * std::sin(angle);
    const double rim_y = pie.centre_y - pie.radius_y * std::cos(angle);
    const int ex = std::clamp(int(std::floor(rim_x)), 0, pie.width - 1);
    const int ey = std::clamp(int(std::floor(rim_y)), 0, pie.height - 1);
    // The rim point may fall just outside the shape; the outline is already there.
    trace_line(cx, cy, ex, ey, [&](int x, int y) {
      if (region(x, y) != Region::Outside) picture.at(x, y) = Colour::Black;
    });
    const double t = boundary - std::floor(boundary);
    if (t > 0.25 && t < 0.75) {
      // A boundary on the front half shows as a seam down the side.
      for (int y = ey; y < pie.height && region(ex, y) != Region::Outside; ++y) {
        if (region(ex, y) == Region::Side) picture.at(ex, y) = Colour::Black;
      }
    }
  }
  return picture;
}

}  // namespace tools
