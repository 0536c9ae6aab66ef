// bitmap_font.h: the built-in 8 x 8 bitmap font (DEFAULT_FONT), our own drawing of the
// printable ASCII characters. Platform-internal.
#pragma once

#include <cstdint>

#include "platform/core/internal.h"

namespace qv::raster {

constexpr int kBitmapCell = 8;  // a character is 8 pixels square at size 1

// The eight rows of a character's cell, top first; bit 7 is the leftmost pixel. Characters
// outside ' ' to '~' are blank.
const uint8_t* bitmap_glyph(unsigned char ch);

}  // namespace qv::raster
