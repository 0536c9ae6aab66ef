// The rasteriser's device: its state, start-up and shutdown, and the error codes and their
// messages.

#include <cstring>
#include <new>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/emulated_time.h"
#include "platform/graphics.h"
#include "platform/raster/raster.h"

namespace qv {
namespace raster {

State g_state;

namespace {

std::string g_open_failure;  // the backend's reason when the display could not be opened
std::string g_message;       // storage for grapherrormsg

}  // namespace

void reset() {
  g_state = State{};
  forget_presented();
  g_open_failure.clear();
}

}  // namespace raster

using raster::g_state;
using raster::Rect;

// A display that can be opened is the VGA's best mode. Without one the backend is asked to open
// anyway: it refuses at once and says why, and grapherrormsg passes that on.
void detectgraph(int16_t* graphdriver, int16_t* graphmode) {
  using raster::g_open_failure;
  Backend& b = backend();
  g_open_failure.clear();
  bool found = b.has_display();
  if (!found && b.open(640, 480, &g_open_failure)) {
    b.close();
    found = true;
  }
  if (found) {
    g_open_failure.clear();
    *graphdriver = VGA;
    *graphmode = VGAHI;
    return;
  }
  *graphdriver = grNotDetected;
  g_state.error = grNotDetected;
}

void initgraph(int16_t* graphdriver, int16_t* graphmode, const char* /*pathtodriver*/) {
  using raster::g_open_failure;
  if (*graphdriver == DETECT) {
    detectgraph(graphdriver, graphmode);
    if (*graphdriver < 0) return;
  } else if (*graphdriver >= 0) {
    // A failed detection handed on as the driver keeps its reason.
    g_open_failure.clear();
  }
  int width = 640;
  int height = 0;
  if (*graphdriver == EGA && *graphmode == EGAHI) {
    height = 350;
  } else if (*graphdriver == VGA && *graphmode == VGAMED) {
    height = 350;
  } else if (*graphdriver == VGA && *graphmode == VGAHI) {
    height = 480;
  } else {
    const int16_t code = (*graphdriver == EGA || *graphdriver == VGA) ? grInvalidMode
                         : (*graphdriver < 0)                         ? *graphdriver
                                                                      : grInvalidDriver;
    g_state.error = code;
    *graphdriver = code;
    return;
  }

  raster::State fresh;
  try {
    for (auto& p : fresh.pages) p.assign(static_cast<std::size_t>(width) * height, 0);
  } catch (const std::bad_alloc&) {
    g_state.error = grNoLoadMem;
    *graphdriver = grNoLoadMem;
    return;
  }
  if (!open_picture(width, height, &g_open_failure)) {
    g_state.error = grNotDetected;
    *graphdriver = grNotDetected;
    return;
  }
  fresh.open = true;
  fresh.width = width;
  fresh.height = height;
  // 640 x 350 on a 4:3 screen: a pixel is 48:35 as tall as it is wide.
  fresh.aspect_num = height == 350 ? 35 : 1;
  fresh.aspect_den = height == 350 ? 48 : 1;
  fresh.cell_height = height == 350 ? 14 : 16;
  std::memcpy(fresh.palette, raster::kDefaultPalette, sizeof fresh.palette);
  fresh.view = Rect{0, 0, width - 1, height - 1};
  g_state = std::move(fresh);
  raster::mark_whole();
}

int16_t graphresult() {
  const int16_t e = g_state.error;
  g_state.error = grOk;
  return e;
}

const char* grapherrormsg(int16_t errorcode) {
  using raster::g_message;
  switch (errorcode) {
    case grOk:
      g_message = "No error";
      break;
    case grNoInitGraph:
      g_message = "Graphics have not been started";
      break;
    case grNotDetected:
      g_message = "No graphics display could be found";
      break;
    case grFileNotFound:
      g_message = "A graphics support file is missing";
      break;
    case grInvalidDriver:
      g_message = "That display driver is unknown";
      break;
    case grNoLoadMem:
      g_message = "Not enough memory for the display pages";
      break;
    case grFontNotFound:
      g_message = "The font could not be found";
      break;
    case grInvalidMode:
      g_message = "That display does not offer this mode";
      break;
    case grError:
      g_message = "Graphics error";
      break;
    case grInvalidFont:
      g_message = "The font is damaged";
      break;
    default:
      g_message = "Graphics error number " + std::to_string(errorcode);
      break;
  }
  if (errorcode == grNotDetected && !raster::g_open_failure.empty()) {
    g_message += " (" + raster::g_open_failure + ")";
  }
  return g_message.c_str();
}

void closegraph() {
  backend().close();
  const std::string reason = raster::g_open_failure;
  raster::reset();
  raster::g_open_failure = reason;
}

void restorecrtmode() {
  backend().close();
}

int getmaxx() {
  return g_state.width - 1;
}
int getmaxy() {
  return g_state.height - 1;
}

}  // namespace qv
