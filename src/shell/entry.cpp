// The operating system's entry point: runs the program and turns its exit into a status.

#include <cstdio>
#include <new>

#include "platform/backend.h"
#include "platform/console.h"
#include "shell/shell.h"

int main() {
  int status = 0;
  try {
    qv::main();
  } catch (const qv::ProgramExit& e) {
    status = e.status;
  } catch (const std::bad_alloc&) {
    qv::platform_shutdown();
    std::printf("So sorry, not enough memory.\nExiting...\n\n");
    status = 1;
  }
  qv::platform_shutdown();
  std::fflush(stdout);
  return status;
}
