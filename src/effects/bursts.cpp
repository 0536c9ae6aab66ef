// The burst effects. Not yet written.

#include "effects/bursts.h"

namespace qv {

int16_t pixelnum = 0;
int16_t pixelseed = 0;
int16_t zmode = 0;

void PutPixels() {}
void GetPixels() {}
void PutBlocks() {}
void Diamond() {}
void DiamondWipe() {}

}  // namespace qv
