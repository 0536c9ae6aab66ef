// The test fixture: a fresh platform on the headless backend in one line, and small helpers to
// read what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/core/backend.h"
#include "platform/core/generator.h"
#include "platform/core/services.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"

namespace qv::test {

// One second of the headless backend's clock, which counts nanoseconds.
constexpr int64_t kSecond = 1'000'000'000;

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // initgraph in this mode (EGA 1, VGA 1 or VGA 2), and the screen globals as init sets them.
  void open_graphics(int16_t driver = VGA, int16_t mode = VGAHI);

  headless::Headless* hl = nullptr;
};

// Colour numbers of the active page's pixels, straight from the rasteriser.
uint8_t px(int x, int y);
// How many pixels of a page are not colour 0.
int lit_pixels(int page = 0);
// Whether a page is exactly symmetric about (cx, cy) in both axes, over the part of the screen
// where all four mirror images are on it. Returns the first offending pixel in *where.
bool mirror_symmetric(int page, int cx, int cy, std::string* where = nullptr);

// Runs a program routine with the text screen read from `input` and written to a string.
struct TextRun {
  std::string output;
  int exit_status = -1;  // -1: returned without exit()
};
template <class F>
TextRun with_text_screen(const std::string& input, F&& body);

std::FILE* open_input(const std::string& input);
std::string read_all(std::FILE* f);

template <class F>
TextRun with_text_screen(const std::string& input, F&& body) {
  std::FILE* in = open_input(input);
  std::FILE* out = std::tmpfile();
  set_text_streams(in, out);
  TextRun run;
  try {
    body();
  } catch (const ProgramExit& e) {
    run.exit_status = e.status;
  }
  set_text_streams(nullptr, nullptr);
  run.output = read_all(out);
  std::fclose(in);
  std::fclose(out);
  return run;
}

}  // namespace qv::test
