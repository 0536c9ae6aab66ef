// The browser build's entry point: the page's text screen and the browser backend, then the
// program.

#include "platform/core/entry.h"
#include "platform/web/web_backend.h"

int main() {
  qv::use_page_text_screen();
  qv::install_backend(qv::make_web_backend());
  const int status = qv::run_program(qv::main);
  qv::page_finished();
  return status;
}
