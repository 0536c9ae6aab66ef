// bursts.h: the one-shot burst effects drawn about the centre: a mirrored scatter of pixels and
// its exact erasure, copies of the centre square at mirrored places, and two banded diamonds.
#pragma once

#include <cstdint>

namespace qv {

extern int16_t pixelnum;   // number of points of the last scatter
extern int16_t pixelseed;  // seed the last scatter was drawn from
extern int16_t zmode;      // block copy operation: 0 copy, 1 XOR, 2 OR, 3 AND, 4 inverted copy

void PutPixels();
void GetPixels();
void PutBlocks();
void Diamond();
void DiamondWipe();

}  // namespace qv
