// The program's run, from its main routine to the process's exit status.

#include "platform/core/entry.h"

#include "platform/console.h"
#include "platform/core/backend.h"
#include "platform/core/services.h"

namespace qv {

int run_program(void (*program)(), void (*on_error_exit)(const std::string& text)) {
  int status = 0;
  try {
    program();
  } catch (const ProgramExit& e) {
    status = e.status;
  } catch (const QuitRequest&) {
    // A program that does not take quit requests itself just ends.
  }
  platform_shutdown();
  if (status != 0 && on_error_exit != nullptr) on_error_exit(text_since_cleared());
  // 0 only when all of the text reached the screen.
  if (!finish_text_screen() && status == 0) status = 1;
  return status;
}

}  // namespace qv
