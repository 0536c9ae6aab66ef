// The flash check: each pixel's luminance and redness followed from extreme to extreme, the
// transitions of the last second counted per pixel, and the field that holds the most pixels
// of many transitions found with a summed-area table whenever a frame brought new ones.

#include "platform/flash/flash_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace qv::flash {
namespace {

// The field: 341 x 256 pixels of a 1024 x 768 screen (the picture's size on screen is given in
// that screen's pixels); more than a quarter of it must flash.
constexpr double kFieldWidth = 341, kFieldHeight = 256;
constexpr double kFieldShare = 0.25;

// A general transition: a change of at least this much in relative luminance, where the
// darker state is below kDarkBelow.
constexpr float kLuminanceStep = 0.1f;
constexpr float kDarkBelow = 0.8f;
// A red transition: a change of more than this in (R - G - B) x 320, where the redder state
// holds at least kRedShare of R + G + B.
constexpr float kRednessStep = 20.0f;
constexpr float kRedScale = 320.0f;
constexpr float kRedShare = 0.8f;

// The largest frame side and refresh rate taken: the per-pixel record of one second of a
// larger picture or a higher rate would take more memory than a check should.
constexpr int kLargestSide = 4096;
constexpr double kHighestRate = 480;

// An 8-bit sRGB channel as a linear value 0..1, by the standard formula.
struct Linear {
  float v[256];
  Linear() {
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      v[i] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
  }
};
const Linear kLinear;

}  // namespace

Checker::Sample Checker::sample(uint32_t rgb) {
  const float r = kLinear.v[(rgb >> 16) & 0xff];
  const float g = kLinear.v[(rgb >> 8) & 0xff];
  const float b = kLinear.v[rgb & 0xff];
  const float sum = r + g + b;
  return {0.2126f * r + 0.7152f * g + 0.0722f * b, std::max(0.0f, (r - g - b) * kRedScale),
          r > 0 && r >= kRedShare * sum};
}

namespace {

void check_settings(const Settings& s) {
  if (s.width <= 0 || s.height <= 0 || s.width > kLargestSide || s.height > kLargestSide) {
    throw std::invalid_argument("frames of " + std::to_string(s.width) + "x" +
                                std::to_string(s.height) +
                                " pixels: each side must be 1 to 4096 pixels");
  }
  if (!(s.refresh_hz > 0) || !(s.refresh_hz <= kHighestRate)) {
    throw std::invalid_argument("a refresh rate of " + std::to_string(s.refresh_hz) +
                                " Hz: it must be more than 0 and at most 480");
  }
  if (s.shown_width <= 0 || s.shown_height <= 0) {
    throw std::invalid_argument("the picture's size on screen must be positive");
  }
}

}  // namespace

Checker::Checker(const Settings& settings) : settings_(settings) {
  check_settings(settings_);
  const int w = settings_.width, h = settings_.height;
  // A second holds as many frames as the largest number whose times fit in one: 60 at 60 Hz,
  // 60 at 59.94 Hz too (some seconds hold 59 of them, some 60).
  window_ = static_cast<int>(std::ceil(settings_.refresh_hz - 1e-9));
  field_w_ =
      std::clamp(static_cast<int>(std::lround(kFieldWidth * w / settings_.shown_width)), 1, w);
  field_h_ =
      std::clamp(static_cast<int>(std::lround(kFieldHeight * h / settings_.shown_height)), 1, h);
  // The quarter of the field in screen pixels, as pixels of this frame.
  area_limit_ = kFieldShare * kFieldWidth * kFieldHeight * (double{1} * w * h) /
                (double{1} * settings_.shown_width * settings_.shown_height);
  const std::size_t n = static_cast<std::size_t>(w) * h;
  for (Measure* m : {&general_, &red_}) {
    m->count.assign(n, 0);
    m->made.assign(window_, std::vector<uint64_t>((n + 63) / 64, 0));
    m->made_any.assign(window_, 0);
    m->how_many.assign(window_ + 1, 0);
    m->how_many[0] = static_cast<int64_t>(n);
  }
  sums_.assign(static_cast<std::size_t>(w + 1) * (h + 1), 0);
  blocks_w_ = (w + kBlock - 1) / kBlock;
  blocks_h_ = (h + kBlock - 1) / kBlock;
  for (Measure* m : {&general_, &red_}) {
    m->blocks.assign(static_cast<std::size_t>(blocks_w_) * blocks_h_, 0);
  }
  cached_rgb_.assign(std::size_t{1} << kCacheBits, 0);
  cached_.assign(std::size_t{1} << kCacheBits, sample(0));
}

const Checker::Sample& Checker::sample_cached(uint32_t rgb) {
  const std::size_t slot = (rgb * 2654435761u) >> (32 - kCacheBits);
  if (cached_rgb_[slot] != rgb) {
    cached_rgb_[slot] = rgb;
    cached_[slot] = sample(rgb);
  }
  return cached_[slot];
}

void Checker::start(const uint32_t* pixels, int stride) {
  const int w = settings_.width;
  last_.resize(static_cast<std::size_t>(w) * settings_.height);
  pixels_.resize(last_.size());
  for (int y = 0; y < settings_.height; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t p = static_cast<std::size_t>(y) * w + x;
      const uint32_t rgb = pixels[static_cast<std::size_t>(y) * stride + x] & 0xffffff;
      const Sample& s = sample_cached(rgb);
      last_[p] = rgb;
      pixels_[p] = {s.luminance, s.luminance, s.redness, s.redness, 0, 0, s.saturated_red};
    }
  }
}

// The slot of the frame a second ago is taken by this one: its transitions leave the count.
void Checker::forget_oldest(Measure& m, int slot) {
  if (!m.made_any[slot]) return;
  std::vector<uint64_t>& bits = m.made[slot];
  for (std::size_t word = 0; word < bits.size(); ++word) {
    uint64_t b = bits[word];
    while (b != 0) {
      const std::size_t p = word * 64 + static_cast<std::size_t>(__builtin_ctzll(b));
      b &= b - 1;
      if (m.count[p] == m.worst.transitions + 1) --m.blocks[block_of(p)];
      --m.how_many[m.count[p]];
      --m.count[p];
      ++m.how_many[m.count[p]];
    }
    bits[word] = 0;
  }
  m.made_any[slot] = 0;
}

void Checker::note(Measure& m, int slot, int x, int y) {
  const std::size_t p = static_cast<std::size_t>(y) * settings_.width + x;
  m.made[slot][p / 64] |= uint64_t{1} << (p % 64);
  m.made_any[slot] = 1;
  --m.how_many[m.count[p]];
  ++m.count[p];
  ++m.how_many[m.count[p]];
  if (m.count[p] == m.worst.transitions + 1) {
    ++m.blocks[block_of(p)];
    if (m.x1 < m.x0) {
      m.x0 = m.x1 = x;
      m.y0 = m.y1 = y;
    } else {
      m.x0 = std::min(m.x0, x);
      m.x1 = std::max(m.x1, x);
      m.y0 = std::min(m.y0, y);
      m.y1 = std::max(m.y1, y);
    }
  }
}

void Checker::add_frame(const uint32_t* pixels, int stride) {
  const Area whole{0, 0, settings_.width, settings_.height};
  add_frame(pixels, stride, &whole, 1);
}

void Checker::add_frame(const uint32_t* pixels, int stride, const Area* changed, int count) {
  if (frames_ == 0) {
    start(pixels, stride);
    frames_ = 1;
    return;
  }
  const int slot = static_cast<int>(frames_ % window_);
  for (Measure* m : {&general_, &red_}) {
    forget_oldest(*m, slot);
    m->x1 = m->x0 - 1;
  }
  const int w = settings_.width, h = settings_.height;
  for (int r = 0; r < count; ++r) {
    const int x0 = std::max(changed[r].x, 0), x1 = std::min(changed[r].x + changed[r].w, w);
    const int y0 = std::max(changed[r].y, 0), y1 = std::min(changed[r].y + changed[r].h, h);
    for (int y = y0; y < y1; ++y) {
      const uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
      uint32_t* last = &last_[static_cast<std::size_t>(y) * w];
      for (int x = x0; x < x1; ++x) {
        const uint32_t rgb = row[x] & 0xffffff;
        if (rgb == last[x]) continue;
        last[x] = rgb;
        follow(x, y, rgb, slot);
      }
    }
  }
  for (Measure* m : {&general_, &red_}) {
    if (m->x1 >= m->x0) look_for_worse(*m);
  }
  ++frames_;
}

// A pixel's new colour, from the extremes since its last transitions, the other way.
void Checker::follow(int x, int y, uint32_t rgb, int slot) {
  const Sample& s = sample_cached(rgb);
  Pixel& px = pixels_[static_cast<std::size_t>(y) * settings_.width + x];

  const float lum = s.luminance;
  if (px.lum_dir == 0) {
    px.lum_lo = std::min(px.lum_lo, lum);
    px.lum_hi = std::max(px.lum_hi, lum);
    if (lum - px.lum_lo >= kLuminanceStep && px.lum_lo < kDarkBelow) {
      px.lum_dir = 1;
      px.lum_hi = lum;
      note(general_, slot, x, y);
    } else if (px.lum_hi - lum >= kLuminanceStep && lum < kDarkBelow) {
      px.lum_dir = -1;
      px.lum_lo = lum;
      note(general_, slot, x, y);
    }
  } else if (px.lum_dir > 0) {
    if (lum > px.lum_hi) {
      px.lum_hi = lum;
    } else if (px.lum_hi - lum >= kLuminanceStep && lum < kDarkBelow) {
      px.lum_dir = -1;
      px.lum_lo = lum;
      note(general_, slot, x, y);
    }
  } else if (lum < px.lum_lo) {
    px.lum_lo = lum;
  } else if (lum - px.lum_lo >= kLuminanceStep && px.lum_lo < kDarkBelow) {
    px.lum_dir = 1;
    px.lum_hi = lum;
    note(general_, slot, x, y);
  }

  // Redness: the same, where the redder state is saturated red.
  const float red = s.redness;
  if (px.red_dir == 0) {
    px.red_lo = std::min(px.red_lo, red);
    if (red > px.red_hi) {
      px.red_hi = red;
      px.hi_red = s.saturated_red;
    }
    if (red - px.red_lo > kRednessStep && s.saturated_red) {
      px.red_dir = 1;
      px.red_hi = red;
      px.hi_red = 1;
      note(red_, slot, x, y);
    } else if (px.red_hi - red > kRednessStep && px.hi_red) {
      px.red_dir = -1;
      px.red_lo = red;
      note(red_, slot, x, y);
    }
  } else if (px.red_dir > 0) {
    if (red > px.red_hi || (red == px.red_hi && s.saturated_red)) {
      px.red_hi = red;
      px.hi_red = s.saturated_red;
    } else if (px.red_hi - red > kRednessStep && px.hi_red) {
      px.red_dir = -1;
      px.red_lo = red;
      note(red_, slot, x, y);
    }
  } else if (red < px.red_lo) {
    px.red_lo = red;
  } else if (red - px.red_lo > kRednessStep && s.saturated_red) {
    px.red_dir = 1;
    px.red_hi = red;
    px.hi_red = 1;
    note(red_, slot, x, y);
  }
}

void Checker::repeat_frame(int64_t times) {
  if (frames_ == 0) return;
  // A second of the same picture empties the record; after that only the count moves on.
  for (int64_t i = 0; i < times && i < window_; ++i) {
    const int slot = static_cast<int>((frames_ + i) % window_);
    forget_oldest(general_, slot);
    forget_oldest(red_, slot);
  }
  frames_ += std::max<int64_t>(times, 0);
}

// A worse second ends at this frame when more than the area limit of some field has made more
// transitions than the worst so far. Counts only rise in a frame that made transitions, a field
// can only become worse where a pixel reached one more than the worst, and the worst rises a
// transition at a time.
void Checker::look_for_worse(Measure& m) {
  for (;;) {
    const int n = m.worst.transitions + 1;
    if (n > window_) return;
    int64_t at_least_n = 0;
    for (int k = n; k <= window_; ++k) at_least_n += m.how_many[k];
    if (static_cast<double>(at_least_n) <= area_limit_) return;
    if (static_cast<double>(bound(m)) <= area_limit_) return;
    Area where;
    if (static_cast<double>(densest_field(m, n, &where)) <= area_limit_) return;
    m.worst.transitions = n;
    m.worst.first_frame = std::max<int64_t>(0, frames_ - window_ + 1);
    m.worst.start_seconds = static_cast<double>(m.worst.first_frame) / settings_.refresh_hz;
    m.worst.area = where;
    // Every pixel of at least the new worst may make a still worse second.
    m.x0 = m.y0 = 0;
    m.x1 = settings_.width - 1;
    m.y1 = settings_.height - 1;
    count_blocks(m);
  }
}

std::size_t Checker::block_of(std::size_t p) const {
  const auto w = static_cast<std::size_t>(settings_.width);
  return (p / w / kBlock) * static_cast<std::size_t>(blocks_w_) + (p % w) / kBlock;
}

void Checker::count_blocks(Measure& m) {
  std::fill(m.blocks.begin(), m.blocks.end(), 0);
  const int n = m.worst.transitions + 1;
  for (std::size_t p = 0; p < m.count.size(); ++p) {
    if (m.count[p] >= n) ++m.blocks[block_of(p)];
  }
}

int64_t Checker::bound(const Measure& m) {
  // A field of field_w_ pixels across meets at most this many blocks across, however placed.
  const int fw = std::min(blocks_w_, (field_w_ + kBlock - 1) / kBlock + 1);
  const int fh = std::min(blocks_h_, (field_h_ + kBlock - 1) / kBlock + 1);
  const std::size_t pitch = static_cast<std::size_t>(blocks_w_) + 1;
  std::fill(sums_.begin(), sums_.begin() + static_cast<std::ptrdiff_t>(pitch), 0);
  for (int y = 0; y < blocks_h_; ++y) {
    uint32_t run = 0;
    const uint32_t* row = &m.blocks[static_cast<std::size_t>(y) * blocks_w_];
    const uint32_t* above = &sums_[static_cast<std::size_t>(y) * pitch];
    uint32_t* sum = &sums_[static_cast<std::size_t>(y + 1) * pitch];
    sum[0] = 0;
    for (int x = 0; x < blocks_w_; ++x) {
      run += row[x];
      sum[x + 1] = above[x + 1] + run;
    }
  }
  int64_t most = 0;
  for (int y = 0; y + fh <= blocks_h_; ++y) {
    const uint32_t* top = &sums_[static_cast<std::size_t>(y) * pitch];
    const uint32_t* bottom = &sums_[static_cast<std::size_t>(y + fh) * pitch];
    for (int x = 0; x + fw <= blocks_w_; ++x) {
      most = std::max<int64_t>(most, int64_t{bottom[x + fw]} - bottom[x] - top[x + fw] + top[x]);
    }
  }
  return most;
}

int64_t Checker::densest_field(const Measure& m, int n, Area* where) {
  const int w = settings_.width, h = settings_.height;
  // The fields that meet the box begin at most a field's size before it; the table covers them
  // and their pixels, sums_[y][x] for the columns ax..bx and rows ay..by of the frame.
  const int ax = std::max(0, m.x0 - field_w_ + 1), bx = std::min(w, m.x1 + field_w_);
  const int ay = std::max(0, m.y0 - field_h_ + 1), by = std::min(h, m.y1 + field_h_);
  const int tw = bx - ax, th = by - ay;
  const std::size_t pitch = static_cast<std::size_t>(tw) + 1;
  std::fill(sums_.begin(), sums_.begin() + static_cast<std::ptrdiff_t>(pitch), 0);
  for (int y = 0; y < th; ++y) {
    uint32_t run = 0;
    const uint16_t* count = &m.count[static_cast<std::size_t>(ay + y) * w + ax];
    const uint32_t* above = &sums_[static_cast<std::size_t>(y) * pitch];
    uint32_t* sum = &sums_[static_cast<std::size_t>(y + 1) * pitch];
    sum[0] = 0;
    for (int x = 0; x < tw; ++x) {
      run += count[x] >= n;
      sum[x + 1] = above[x + 1] + run;
    }
  }
  int64_t most = -1;
  for (int y = 0; y + field_h_ <= th; ++y) {
    const uint32_t* top = &sums_[static_cast<std::size_t>(y) * pitch];
    const uint32_t* bottom = &sums_[static_cast<std::size_t>(y + field_h_) * pitch];
    for (int x = 0; x + field_w_ <= tw; ++x) {
      const int64_t inside = int64_t{bottom[x + field_w_]} - bottom[x] - top[x + field_w_] + top[x];
      if (inside > most) {
        most = inside;
        *where = {ax + x, ay + y, field_w_, field_h_};
      }
    }
  }
  return most;
}

Report Checker::report() const {
  Report r;
  r.general = general_.worst;
  r.red = red_.worst;
  r.frames = frames_;
  r.refresh_hz = settings_.refresh_hz;
  return r;
}

std::string describe(const Worst& w) {
  if (w.transitions == 0) return "none";
  char text[160];
  std::snprintf(text, sizeof text,
                "%g flashes (%d transitions) in the second from %.2f s, in the area %dx%d at "
                "(%d, %d)",
                w.flashes(), w.transitions, w.start_seconds, w.area.w, w.area.h, w.area.x,
                w.area.y);
  return text;
}

std::string over_limit(const Report& r) {
  if (!r.over_limit()) return "";
  std::string line = "flashes more than " + std::to_string(kMostFlashes) + " times a second:";
  const char* sep = " ";
  for (const auto& [kind, w] : {std::pair{"general", &r.general}, std::pair{"red", &r.red}}) {
    if (!w->over_limit()) continue;
    char text[96];
    std::snprintf(text, sizeof text, "%s%g %s flashes in the second from %.2f s", sep, w->flashes(),
                  kind, w->start_seconds);
    line += text;
    sep = ", ";
  }
  return line;
}

std::string describe(const Report& r) {
  return "general flashes: " + describe(r.general) + "\nred flashes: " + describe(r.red) + "\n";
}

}  // namespace qv::flash
