// The screensaver's run: its settings from the options, its window, its backend.

#include "platform/saver/saver_entry.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/entry.h"
#include "platform/core/pacer.h"
#include "platform/core/services.h"
#include "platform/desktop/signals.h"
#include "platform/desktop/window_id.h"
#include "platform/saver/foreign_window.h"
#include "quorvane_version.h"
#include "shell/saver.h"

namespace qv::saver {

int run_saver(const desktop::Options& options) {
  // What a screensaver has to say is for its daemon's log, which keeps standard error: its
  // standard output is no terminal anyone reads.
  set_text_streams(nullptr, stderr);
  SaverSettings settings;
  // The display modes as the display question numbers them; VGA 640 x 480 unless chosen.
  constexpr int16_t kModes[4][2] = {{VGA, VGAHI}, {EGA, EGAHI}, {VGA, VGAMED}, {VGA, VGAHI}};
  settings.driver = kModes[options.mode][0];
  settings.mode = kModes[options.mode][1];
  settings.clear_every = options.clear_every;
  settings.draw_mode = static_cast<int16_t>(options.draw_mode);
  settings.automatic = options.automatic;
  unsigned long window = options.window_id;
  if (window == 0) {
    std::string why;
    if (!desktop::saver_window_from_env(std::getenv("XSCREENSAVER_WINDOW"), &window, &why)) {
      std::fprintf(stderr, "%s: %s\n", kProgramName, why.c_str());
      return 1;
    }
  }
  saver_settings = settings;
  install_backend(make_foreign_window_backend(window, options));
  pacer::set_speed(options.speed);
  const int status = run_program(saver_main);
  // A SIGTERM ends the process by that signal itself once the picture is put away: so whoever
  // sent it sees the end it asked for, the usual end of a screensaver.
  if (status == 0 && desktop::QuitSignals::last_signal() == SIGTERM) {
    desktop::end_by_signal(SIGTERM);
  }
  return status;
}

}  // namespace qv::saver
