// The recording formats by extension (format.h).

#include "platform/record/format.h"

#include <cctype>
#include <cmath>
#include <numeric>

namespace qv::record {
namespace {

// Holds only extensions that settle the format alone; .png depends on the length too, so its two
// entries stand apart. Extensions must be lower case, since only the path's letters are folded.
constexpr Format kFormats[] = {
    {Kind::kMp4, ".mp4", "mp4", "libx264", "aac", "H.264 video", false, true, 1},
    {Kind::kWebm, ".webm", "webm", "libvpx-vp9", "libopus", "VP9 video", false, true, 1},
    {Kind::kMkv, ".mkv", "matroska", "ffv1", "flac", "FFV1 video", true, true, 1},
    {Kind::kGif, ".gif", "gif", "gif", "", "GIF animation", true, false, 2},
    {Kind::kApng, ".apng", "apng", "apng", "", "animated PNG", true, false, 1},
};
constexpr Format kAnimatedPng = {Kind::kApng,    ".png", "apng", "apng", "",
                                 "animated PNG", true,   false,  1};
constexpr Format kStillPng = {Kind::kPng, ".png", "", "png", "", "PNG picture", true, false, 1};

bool ends_with_folded(const std::string& path, const char* ext) {
  const std::string e = ext;
  // Being strictly longer than the extension guarantees the character read before it below.
  if (path.size() <= e.size()) return false;
  for (std::size_t i = 0; i < e.size(); ++i) {
    const char c = path[path.size() - e.size() + i];
    if (std::tolower(static_cast<unsigned char>(c)) != e[i]) return false;
  }
  // A name, not only the extension: "x.gif", not ".gif" or "dir/.gif".
  const char before = path[path.size() - e.size() - 1];
  return before != '/';
}

}  // namespace

// The result points at a constant of static lifetime, so callers never free it.
const Format* format_for(const std::string& path, double seconds) {
  for (const Format& f : kFormats) {
    if (ends_with_folded(path, f.extension)) return &f;
  }
  if (ends_with_folded(path, ".png")) return seconds > 0 ? &kAnimatedPng : &kStillPng;
  return nullptr;
}

std::string known_extensions() {
  std::string list;
  for (const Format& f : kFormats) list += std::string(f.extension) + ", ";
  return list + ".png";
}

int64_t refreshes_in(double seconds) {
  // Written as a negation so that NaN also gives 0.
  if (!(seconds > 0)) return 0;
  const auto n = static_cast<int64_t>(std::llround(seconds * 60));
  // A tiny positive length, such as 0.001 s, rounds to 0 and is raised to 1.
  return n < 1 ? 1 : n;
}

Geometry geometry_for(const Format& f, int width, int height, int scale) {
  Geometry g{width * scale, height * scale, 1, 1, false};
  if (f.pixel_shape) {
    // The picture fills a 4:3 screen: a pixel is 4/width wide and 3/height tall.
    const int across = 4 * height;
    // For 320x200, 800:960 reduces by 160 to 5:6, pixels taller than wide. Scale cancels out, as
    // it enlarges both sides alike.
    const int down = 3 * width;
    const int common = std::gcd(across, down);
    g.sar_num = across / common;
    g.sar_den = down / common;
  } else if (3 * width != 4 * height) {
    g.four_thirds = true;
    // 320x200 at scale 2 goes from 640x400 to 640x480; the width stays.
    g.height = g.width * 3 / 4;
  }
  return g;
}

// Computing each start from g, multiplying before dividing, keeps rounding from accumulating: 0,
// 3, 6, 10.
int64_t gif_start_cs(int64_t g) {
  // Frame g begins at refresh 2g, at 2g/60 s: 10g/3 hundredths, rounded down.
  return g * 10 / 3;
}

}  // namespace qv::record
