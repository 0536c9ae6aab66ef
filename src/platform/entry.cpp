// The program's run, from its main routine to the process's exit status.

#include "platform/entry.h"

#include <cstdio>

#include "platform/backend.h"
#include "platform/console.h"

namespace qv {

int run_program(void (*program)()) {
  int status = 0;
  try {
    program();
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  platform_shutdown();
  std::fflush(stdout);
  return status;
}

}  // namespace qv
