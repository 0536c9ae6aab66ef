// The help screen. Not yet written: for now it only waits for a key.

#include "ui/help.h"

#include "platform/console.h"

namespace qv {

void helpscreen() {
  while (!kbhit()) {
  }
}

}  // namespace qv
