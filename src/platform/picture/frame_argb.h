// frame_argb.h: a presented frame's colour numbers through its palette into 32-bit ARGB rows,
// the format of the streaming texture and of the window's own picture. This runs at every
// present, over the changed part of the page, so it is kept apart from the window code where
// the benchmarks can time it.
#pragma once

#include "platform/core/backend.h"

#if defined(__x86_64__) || defined(__i386__)
#define QV_HAVE_SSSE3_PATH 1
#define QV_SSSE3 __attribute__((target("ssse3")))
#elif defined(__wasm_simd128__) && defined(__SSSE3__)
// WebAssembly's 128-bit SIMD, which the compiler reaches through the same intrinsics: the page
// is built for it (src/platform/web/CMakeLists.txt), so every browser that runs it has it.
#define QV_HAVE_SSSE3_PATH 1
#define QV_SSSE3
#endif

namespace qv::picture {

#ifdef QV_HAVE_SSSE3_PATH
// Whether this processor has SSSE3, which the fast conversion and scaling paths use.
bool has_ssse3();
#endif

// The part of r within a w x h picture; empty (w or h 0) when none is.
FrameRect clipped(const FrameRect& r, int w, int h);

// Writes frame.height rows of frame.width pixels, 0xAARRGGBB with alpha 0xFF, `pitch` bytes
// apart. Only the low four bits of a colour number count, as in four-plane memory.
void frame_to_argb(const Frame& frame, void* pixels, int pitch);
// The same by the portable path alone, which processors without SSSE3 take.
void frame_to_argb_portable(const Frame& frame, void* pixels, int pitch);
// The same for the rectangle r of the frame alone (within it): its rows go to `pixels` on, the
// rectangle's top left pixel first.
void rect_to_argb(const Frame& frame, const FrameRect& r, void* pixels, int pitch);
void rect_to_argb_portable(const Frame& frame, const FrameRect& r, void* pixels, int pitch);

}  // namespace qv::picture
