// frame_argb.h: a presented frame's colour numbers through its palette into 32-bit ARGB rows,
// the streaming texture's format. This runs at every present, over the whole page, so it is
// kept apart from the window code where the benchmarks can time it.
#pragma once

#include "platform/backend.h"

namespace qv::sdl {

// Writes frame.height rows of frame.width pixels, 0xAARRGGBB with alpha 0xFF, `pitch` bytes
// apart. Only the low four bits of a colour number count, as in four-plane memory.
void frame_to_argb(const Frame& frame, void* pixels, int pitch);
// The same by the portable path alone, which processors without SSSE3 take.
void frame_to_argb_portable(const Frame& frame, void* pixels, int pitch);

}  // namespace qv::sdl
