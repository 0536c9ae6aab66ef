// present_path.h: how the picture reaches the window. There are two drawing paths, chosen once
// when the window is made: the GPU path (gpu_path.cpp: SDL's renderer scales a streaming
// texture) and the software path (software_path.cpp: our scaler into the window's own
// framebuffer). The window backend talks to the one chosen through PresentPath alone.
// Platform-internal.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/picture/scaler.h"

namespace qv::sdl {

using picture::kMaxSide;

class PresentPath {
 public:
  virtual ~PresentPath() = default;
  // Takes the window it draws in (made for it by create_window, not yet shown); on failure
  // says why.
  virtual bool bind(SDL_Window* window, std::string* why) = 0;
  // A picture for a width x height mode, black until the first present; false with SDL's
  // error.
  virtual bool new_picture(int width, int height) = 0;
  // Shows a frame, redoing its changed rectangles.
  virtual void present(const Frame& frame) = 0;
  // The whole picture again: the window was resized, exposed or restored, its full-screen
  // state toggled, or the renderer's targets were reset.
  virtual void show() = 0;
  // The render device was reset, and every texture with it: whatever the path kept there is
  // made anew (the backend then asks for the whole picture).
  virtual void device_reset() = 0;
};

// The window's first size: the one asked for on the command line (first_width > 0), else
// 1280 x 960, or the largest 4:3 size the desktop's usable area holds when that is smaller; an
// asked size is cut to the usable area.
SDL_Point first_window_size(int first_width, int first_height);
// Sizes and places the window, not yet shown, so that it lies wholly on the usable area of the
// first display together with the frame its window manager will put around it (title bar
// included): cut to fit where it is larger (to the largest 4:3 size when keep_4_3, else each
// side on its own), and centred there. False where a window manager that tells its frames had
// not told this one in time (one still starting, say): settle_on_screen then finishes the work.
bool place_on_screen(SDL_Window* window, bool keep_4_3);
// For a window shown before its frame was known: once the window manager has put the frame
// around it, the window is cut and moved as place_on_screen would have, if the frame does not
// lie wholly on the usable area. False while the frame is still unknown.
bool settle_on_screen(SDL_Window* window, bool keep_4_3);
// The largest size the window may take: the screen's, all its displays together, and never
// more than kMaxSide.
SDL_Point largest_window_size();

// Makes the window, hidden, with flags, and chooses its drawing path, put in *path (not yet
// bound). nullptr, with SDL's error, when no window could be made.
SDL_Window* create_window(const char* title, int w, int h, Uint32 flags,
                          std::unique_ptr<PresentPath>* path);

// The two paths, for create_window's choice.
// SDL's renderer for the window; nullptr when none could be made.
SDL_Renderer* create_renderer(SDL_Window* window);
// Whether the renderer draws with a GL whose rasteriser is software.
bool gl_renders_on_cpu(SDL_Renderer* renderer);
// The GPU path, drawing with the renderer, which it owns from here on. Made right after the
// renderer, while its context is current: it asks whether the GL rasterises on the CPU.
std::unique_ptr<PresentPath> make_gpu_path(SDL_Renderer* renderer);
std::unique_ptr<PresentPath> make_software_path();

}  // namespace qv::sdl
