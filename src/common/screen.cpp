// The screen globals, the warning tone and the ending for memory that cannot be had.

#include "common/screen.h"

#include "platform/console.h"
#include "platform/graphics.h"

namespace qv {

int16_t MaxX = 0;
int16_t MaxY = 0;
int16_t MaxColors = 0;
int16_t cx = 0;
int16_t cy = 0;

void out_of_memory() {
  closegraph();
  restorecrtmode();
  printf("So sorry, not enough memory.\nExiting...\n\n");
  exit(1);
}

void Beep() {
  sound(880);
  delay(100);
  nosound();
}

}  // namespace qv
