// walk_figures.h: the figures the default walk draws, as argument lists that both our
// rasteriser and SDL2_gfx can be handed. The walk is the program's own (random steps bounded by
// a seventh of the (-,-) image's distance from the top-left corner, four mirror images per
// step), driven by the program's own generator, so the lengths, radii and positions are those
// of a real run.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/generator.h"

namespace qv::bench {

struct WalkStep {
  int qx, qy;       // the point, as an offset from the centre
  int x, y;         // the step, also the radii
  int start, stop;  // arc angles, degrees
};

// n steps of the default walk about (cx, cy).
inline std::vector<WalkStep> default_walk(int n, int cx, int cy, uint32_t seed = 1994) {
  Generator r(seed);
  std::vector<WalkStep> steps;
  steps.reserve(static_cast<std::size_t>(n));
  int qx = r.next() % 22;
  int qy = r.next() % 14;
  for (int i = 0; i < n; ++i) {
    int ddd = static_cast<int>(std::hypot(std::abs(cx - qx), std::abs(cy - qy)) / 7.0);
    if (ddd < 2) ddd = 2;
    WalkStep s{qx, qy, r.next() % (2 * ddd) - ddd, r.next() % (2 * ddd) - ddd, 0, 0};
    r.next();  // the colour chance
    s.start = r.next() % 360;
    s.stop = r.next() % 360;
    steps.push_back(s);
    qx += s.x;
    qy += s.y;
    if (std::abs(qx) > cx) qx = 0;
    if (std::abs(qy) > cy) qy = 0;
  }
  return steps;
}

struct LineArgs {
  int x0, y0, x1, y1;
};
struct CircleArgs {
  int x, y, r;
};
struct ArcArgs {
  int x, y, a0, a1, r;
};
struct EllipseArgs {
  int x, y, rx, ry;
};

// The four images of each step in drawing order (+,+), (-,+), (+,-), (-,-).
constexpr int kSigns[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

inline std::vector<LineArgs> walk_lines(const std::vector<WalkStep>& w, int cx, int cy) {
  std::vector<LineArgs> out;
  for (const WalkStep& s : w) {
    for (const auto& g : kSigns) {
      out.push_back(
          {cx + g[0] * s.qx, cy + g[1] * s.qy, cx + g[0] * (s.qx + s.x), cy + g[1] * (s.qy + s.y)});
    }
  }
  return out;
}

inline std::vector<CircleArgs> walk_circles(const std::vector<WalkStep>& w, int cx, int cy) {
  std::vector<CircleArgs> out;
  for (const WalkStep& s : w) {
    for (const auto& g : kSigns) out.push_back({cx + g[0] * s.qx, cy + g[1] * s.qy, s.x});
  }
  return out;
}

// Each image's angles are the (+,+) arc mirrored into its quadrant.
inline std::vector<ArcArgs> walk_arcs(const std::vector<WalkStep>& w, int cx, int cy) {
  std::vector<ArcArgs> out;
  for (const WalkStep& s : w) {
    out.push_back({cx + s.qx, cy + s.qy, s.start + 180, s.stop + 180, s.x});
    out.push_back({cx - s.qx, cy + s.qy, 360 - s.stop, 360 - s.start, s.x});
    out.push_back({cx + s.qx, cy - s.qy, 540 - s.stop, 540 - s.start, s.x});
    out.push_back({cx - s.qx, cy - s.qy, s.start, s.stop, s.x});
  }
  return out;
}

inline std::vector<EllipseArgs> walk_ellipses(const std::vector<WalkStep>& w, int cx, int cy) {
  std::vector<EllipseArgs> out;
  for (const WalkStep& s : w) {
    for (const auto& g : kSigns) out.push_back({cx + g[0] * s.qx, cy + g[1] * s.qy, s.x, s.y});
  }
  return out;
}

}  // namespace qv::bench
