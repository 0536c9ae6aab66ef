// The window build's entry point: installs the SDL2 backend and runs the program.

#include "platform/entry.h"
#include "platform/sdl/sdl_backend.h"

int main() {
  qv::install_backend(qv::make_sdl_backend());
  return qv::run_program(qv::main);
}
