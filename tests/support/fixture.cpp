/*
 * Gives each test a fresh headless backend with the flashing state cleared, and reads pictures
 * back from that backend's pages. SetUp must run before hl is used. Text goes through temporary
 * files, which the caller closes.
 */
#include "support/fixture.h"

#include <cstdio>

#include "common/flashing.h"
#include "shell/shell.h"

namespace qv::test {

void HeadlessTest::SetUp() {
  hl = &headless::install();
  reduce_flashing = false;
  forget_flashes();
}

void HeadlessTest::TearDown() {
  set_text_streams(nullptr, nullptr);
  reduce_flashing = false;
}

void HeadlessTest::open_graphics(int16_t driver, int16_t mode) {
  initgraph(&driver, &mode, "");
  ASSERT_EQ(graphresult(), grOk);
  take_screen();
}

uint8_t px(int x, int y) {
  return headless::pixel(headless::active_page(), x, y);
}

int lit_pixels(int page) {
  int n = 0;
  for (uint8_t v : headless::page(page)) n += v != 0;
  return n;
}

bool mirror_symmetric(int page, int cx, int cy, std::string* where) {
  const int w = getmaxx() + 1;
  const int h = getmaxy() + 1;
  // Clipping to the nearer edge keeps the mirror images on the screen: with cx = 319 and 640
  // columns, rx is min(319, 320) = 319, so columns 0 to 638 are compared and 639, which has no
  // partner, is not.
  const int rx = std::min(cx, w - 1 - cx);
  const int ry = std::min(cy, h - 1 - cy);
  for (int oy = -ry; oy <= ry; ++oy) {
    for (int ox = -rx; ox <= rx; ++ox) {
      const uint8_t v = headless::pixel(page, cx + ox, cy + oy);
      if (v != headless::pixel(page, cx - ox, cy + oy) ||
          v != headless::pixel(page, cx + ox, cy - oy)) {
        if (where) *where = "(" + std::to_string(cx + ox) + ", " + std::to_string(cy + oy) + ")";
        return false;
      }
    }
  }
  return true;
}

std::FILE* open_input(const std::string& input) {
  std::FILE* f = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), f);
  std::rewind(f);
  return f;
}

std::string read_all(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

}  // namespace qv::test
