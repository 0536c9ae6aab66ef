// Start-up and shutdown: initgraph in each mode, failing displays with their reasons,
// detectgraph, and drawing after closegraph.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/raster/raster.h"
#include "support/raster_support.h"

namespace qv::test {
namespace {

// Drives the graphics start-up and shutdown calls against a headless backend whose display can be
// made absent or made to refuse its window. Each test reaches a state through initgraph,
// detectgraph or closegraph, then reads the outcome from graphresult, from the variables passed by
// pointer and from the backend's own record in hl. Reading graphresult also clears it, so the
// order of the checks matters: a later error counts as new only because the earlier one has been
// read.
class StartupTest : public HeadlessTest {};

TEST_F(StartupTest, InitgraphOpensEachModeAndRefusesOthers) {
  struct Case {
    const char* name;
    int16_t driver, mode;
    int16_t want_result;
    int want_w, want_h;
  };
  const Case cases[] = {
      {"EGA 640 x 350", EGA, EGAHI, grOk, 640, 350},
      {"VGA 640 x 350", VGA, VGAMED, grOk, 640, 350},
      {"VGA 640 x 480", VGA, VGAHI, grOk, 640, 480},
      {"detected", DETECT, 0, grOk, 640, 480},
      {"EGA has no mode 2", EGA, 2, grInvalidMode, 0, 0},
      {"VGA has no mode 0 here", VGA, 0, grInvalidMode, 0, 0},
      {"VGA mode 7", VGA, 7, grInvalidMode, 0, 0},
      {"negative mode", EGA, -1, grInvalidMode, 0, 0},
      {"unknown driver", 5, 1, grInvalidDriver, 0, 0},
      {"driver number from a failed detection", grNotDetected, 0, grNotDetected, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The successful cases never call closegraph, so each case needs a backend of its own;
    // otherwise is_open would still be true when the refused modes are checked.
    hl = &headless::install();
    // initgraph writes through both pointers, so it gets copies and the table keeps its inputs.
    int16_t driver = k.driver, mode = k.mode;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), k.want_result);
    EXPECT_EQ(graphresult(), grOk) << "graphresult clears the error";
    if (k.want_result == grOk) {
      EXPECT_TRUE(hl->is_open);
      EXPECT_EQ(hl->opened_width, k.want_w);
      EXPECT_EQ(hl->opened_height, k.want_h);
      EXPECT_EQ(getmaxx(), k.want_w - 1);
      EXPECT_EQ(getmaxy(), k.want_h - 1);
      viewporttype vp;
      getviewsettings(&vp);
      EXPECT_EQ(vp.right, k.want_w - 1);
      EXPECT_EQ(vp.bottom, k.want_h - 1);
      // Entry 6 starts at 20, not 6, so a palette merely filled with its own indices would fail
      // here.
      EXPECT_EQ(headless::palette_entry(6), 20);
    } else {
      EXPECT_FALSE(hl->is_open);
      EXPECT_EQ(driver, k.want_result) << "the driver variable reports the error";
      line(0, 0, 10, 10);  // nothing is open: nothing is drawn, nothing breaks
      EXPECT_EQ(graphresult(), grNoInitGraph);
    }
  }
}

TEST_F(StartupTest, FailingDisplayIsReportedWithTheBackendsReason) {
  struct Case {
    const char* name;
    bool display;
    std::string open_failure;
    int16_t driver, mode;
    std::string want_in_message;
  };
  // All three failures give the same code, grNotDetected; only the text in brackets tells a
  // missing display from a refused window.
  const Case cases[] = {
      {"no display, detected", false, "", DETECT, 0,
       "No graphics display could be found (no display)"},
      {"no display, chosen mode", false, "", EGA, EGAHI, "(no display)"},
      {"window refused", true, "the desktop said no", VGA, VGAHI, "(the desktop said no)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    // Set after install, which replaces hl, and before initgraph, which meets the failure.
    hl->display = k.display;
    hl->open_failure = k.open_failure;
    int16_t driver = k.driver, mode = k.mode;
    initgraph(&driver, &mode, "");
    const int16_t code = graphresult();
    EXPECT_EQ(code, grNotDetected);
    const std::string message = grapherrormsg(code);
    EXPECT_NE(message.find(k.want_in_message), std::string::npos) << message;
    EXPECT_FALSE(hl->is_open);
  }
  // The last case has just left a reason behind, so this message would show a bracket if the
  // reason were added to every code.
  EXPECT_EQ(std::string(grapherrormsg(grInvalidMode)).find("("), std::string::npos)
      << "the reason belongs to the display failure only";
}

TEST_F(StartupTest, DetectgraphAnswersVgaHighOrNotDetected) {
  int16_t driver = 0, mode = 0;
  detectgraph(&driver, &mode);
  EXPECT_EQ(driver, VGA);
  EXPECT_EQ(mode, VGAHI);
  EXPECT_FALSE(hl->is_open) << "detection opens nothing";
  hl->display = false;
  detectgraph(&driver, &mode);
  EXPECT_EQ(driver, grNotDetected);
  EXPECT_EQ(graphresult(), grNotDetected);
  EXPECT_FALSE(hl->is_open);

  // As the start-up does it: detection, then initgraph with what detection answered.
  initgraph(&driver, &mode, "");
  // The check after detectgraph already cleared its error, so this code comes from initgraph being
  // handed grNotDetected as the driver.
  const int16_t code = graphresult();
  EXPECT_EQ(code, grNotDetected);
  EXPECT_EQ(std::string(grapherrormsg(code)), "No graphics display could be found (no display)");
}

TEST_F(StartupTest, ClosegraphEndsDrawingUntilTheNextStart) {
  open_graphics(EGA, EGAHI);
  closegraph();
  EXPECT_FALSE(hl->is_open);
  putpixel(1, 1, 4);
  EXPECT_EQ(graphresult(), grNoInitGraph);
  open_graphics(VGA, VGAHI);
  // The pixel put while closed must not turn up on the reopened screen.
  EXPECT_EQ(lit_pixels(0), 0);
  putpixel(1, 1, 4);
  EXPECT_EQ(px(1, 1), 4);
}

}  // namespace
}  // namespace qv::test
