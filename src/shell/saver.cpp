// The screensaver's run: the walk of animate, frame by frame, with the screen cleared now and
// then and the draw mode changed now and then, in place of the keys a person would press.

#include "shell/saver.h"

#include <new>

#include "effects/commands.h"
#include "effects/effects.h"
#include "platform/console.h"
#include "shell/shell.h"

namespace qv {

SaverSettings saver_settings;

namespace {

constexpr int16_t kEsc = 27;

// A draw mode of 1 to 5 other than `now`, each as likely.
int16_t another_draw_mode(int16_t now) {
  if (now < 1 || now > 5) return static_cast<int16_t>(rand() % 5 + 1);
  const int16_t next = static_cast<int16_t>(rand() % 4 + 1);
  return next >= now ? static_cast<int16_t>(next + 1) : next;
}

// A keystroke typed at start, as the frame step would take it. The help window would wait for a
// key that never comes, and Esc would end a screensaver that only its daemon ends.
void take_key(EffectState& s) {
  if (!kbhit()) return;
  s.choice = static_cast<int16_t>(toupper(getch()));
  if (s.choice == '?' || s.choice == kEsc) return;
  run_command(s, s.choice);
}

void start_graphics(const SaverSettings& settings) {
  int16_t driver = settings.driver;
  int16_t mode = settings.mode;
  initgraph(&driver, &mode, "");
  const int16_t error = graphresult();
  if (error != grOk) {
    printf("quorvane: %s\n", grapherrormsg(error));
    exit(1);
  }
  take_screen();
}

}  // namespace

void saver_start(SaverRun& run, const SaverSettings& settings) {
  start_loop(run.s);
  run.s.automode = settings.automatic ? 1 : 0;
  if (settings.draw_mode != 0) run.s.dmode = settings.draw_mode;
  run.cleared = time(nullptr);
  run.changed = run.cleared;
}

void saver_frame(SaverRun& run, const SaverSettings& settings) {
  EffectState& s = run.s;
  walk_frame(s);
  take_key(s);
  const long now = time(nullptr);
  if (settings.clear_every > 0 && now - run.cleared >= settings.clear_every) {
    cleardevice();
    run.cleared = now;
  }
  if (settings.draw_mode == 0 && now - run.changed >= kDrawModeChangeSeconds) {
    // Draw mode 0 (from the ` key) draws nothing: the walk goes on with a figure again.
    s.dmode = another_draw_mode(s.dmode);
    run.changed = now;
  }
}

void saver_main() {
  try {
    start_graphics(saver_settings);
    SaverRun run;
    saver_start(run, saver_settings);
    for (;;) saver_frame(run, saver_settings);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  } catch (const QuitRequest&) {
    // Asked from outside to end: the daemon's usual way of stopping its screensaver.
  }
  closegraph();
  exit(0);
}

}  // namespace qv
