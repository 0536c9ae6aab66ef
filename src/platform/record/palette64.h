// palette64.h: the display's 64 colours as a file's fixed palette, for the formats that keep
// colours by number: each of red, green and blue is 0xAA for its high bit and 0x55 for its low
// one (the rgbRGB code), and a picture's RGB colour has its number there. Platform-internal.
#pragma once

#include <cstdint>

#include "platform/core/internal.h"

namespace qv::record {

// The colour of palette entry hw (0..63) as 0x00RRGGBB.
inline uint32_t hardware_rgb(int hw) {
  auto channel = [hw](int high, int low) {
    return static_cast<uint32_t>(((hw >> high) & 1) * 0xAA + ((hw >> low) & 1) * 0x55);
  };
  return channel(2, 5) << 16 | channel(1, 4) << 8 | channel(0, 3);
}

// The entry of a colour 0x00RRGGBB, each channel taken to its nearest level.
inline uint8_t hardware_number(uint32_t rgb) {
  auto level = [rgb](int shift) {
    return static_cast<int>((((rgb >> shift) & 0xFF) + 0x2A) / 0x55);
  };
  const int r = level(16), g = level(8), b = level(0);
  return static_cast<uint8_t>((r >> 1) << 2 | (g >> 1) << 1 | (b >> 1) | (r & 1) << 5 |
                              (g & 1) << 4 | (b & 1) << 3);
}

}  // namespace qv::record
