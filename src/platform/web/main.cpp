// The browser build's entry point: the page's text screen and the browser backend, then the
// program; flashing reduced as the page's warning or bar chose it, and as its bar switches it
// while the program runs.

#include <emscripten.h>

#include "common/flashing.h"
#include "platform/core/entry.h"
#include "platform/web/web_backend.h"

// clang-format off
EM_JS(int, qv_page_reduces_flashing, (), {
  return Module['qvPage'].startFlashing() ? 1 : 0;
});
// clang-format on

// The bar's switch: the effects read the setting at each change they pace.
extern "C" EMSCRIPTEN_KEEPALIVE void qv_reduce_flashing(int on) {
  qv::reduce_flashing = on != 0;
}

int main() {
  qv::use_page_text_screen();
  qv::reduce_flashing = qv_page_reduces_flashing() != 0;
  qv::install_backend(qv::make_web_backend());
  const int status = qv::run_program(qv::main);
  qv::page_finished();
  return status;
}
