// quorvane.scr's entry point: the screensaver in the Windows way. /s runs the walk full screen
// on the window backend until a key, a click or a real move of the mouse; /p HWND draws it into
// the preview of the Screen Saver settings until that window goes; /c, or no argument, shows
// the settings dialog. /s and /p draw with the settings the dialog stored. A GUI program: it has
// no console, so what would end it with a message is shown in a box.

// SDL's own main for Windows is not used: the program's main is the process's.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <windows.h>

#include <string>

#include "common/flashing.h"
#include "platform/core/entry.h"
#include "platform/desktop/options.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/winsaver/preview_window.h"
#include "platform/winsaver/scr_command.h"
#include "platform/winsaver/settings.h"
#include "platform/winsaver/settings_dialog.h"
#include "shell/saver.h"

namespace {

// What the walk draws with the stored settings.
qv::SaverSettings saver_settings_of(const qv::winsaver::Settings& s) {
  // The display modes as the display question numbers them.
  constexpr int16_t kModes[4][2] = {
      {qv::VGA, qv::VGAHI}, {qv::EGA, qv::EGAHI}, {qv::VGA, qv::VGAMED}, {qv::VGA, qv::VGAHI}};
  const int mode = s.mode >= 1 && s.mode <= 3 ? s.mode : 3;
  qv::SaverSettings out;
  out.driver = kModes[mode][0];
  out.mode = kModes[mode][1];
  out.clear_every = s.clear_every;
  out.draw_mode = static_cast<int16_t>(s.draw_mode);
  out.automatic = s.automatic;
  return out;
}

// The walk as the stored settings draw it, flashing reduced if they say so.
void use_settings(const qv::winsaver::Settings& s) {
  qv::saver_settings = saver_settings_of(s);
  qv::reduce_flashing = s.reduce_flashing;
}

void show_box(const std::string& text) {
  std::string message;
  for (const char c : text) {
    if (c != '\r') message += c;
  }
  while (!message.empty() && message.back() == '\n') message.pop_back();
  if (message.empty()) message = "The Quorvane screensaver ended on an error.";
  MessageBoxA(nullptr, message.c_str(), "Quorvane", MB_OK | MB_ICONERROR);
}

}  // namespace

int main(int argc, char** argv) {
  SDL_SetMainReady();
  std::string why;
  const qv::winsaver::ScrCommand command = qv::winsaver::parse_scr_command(argc, argv, &why);
  using Kind = qv::winsaver::ScrCommand::Kind;
  switch (command.kind) {
    case Kind::kSettings:
      qv::winsaver::run_settings_dialog(command.window);
      return 0;
    case Kind::kScreen:
      use_settings(qv::winsaver::load_settings());
      qv::install_backend(
          qv::make_sdl_backend(qv::desktop::Options{}, qv::WindowUse::kScreensaver));
      return qv::run_program(qv::saver_main, show_box);
    case Kind::kPreview:
      use_settings(qv::winsaver::load_settings());
      qv::install_backend(qv::winsaver::make_preview_backend(command.window));
      // A preview that cannot be drawn says nothing: it sits in another program's dialog.
      return qv::run_program(qv::saver_main);
    case Kind::kNone:
      break;
  }
  if (why != "Quorvane asks for no password") show_box("quorvane.scr: " + why);
  return 2;
}
