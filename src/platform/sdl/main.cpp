// The window build's entry point: reads the command line (options.h), installs the SDL2 backend
// and runs the program, or runs the screensaver in a window it is given (saver_entry.h). With no
// arguments the program runs as it always has; --help and
// --version answer and exit 0; a bad option or value is a usage error (status 2), reported
// before any window or terminal change.

// SDL's own main for Windows is not used: the program's main is the process's.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/flashing.h"
#include "platform/console.h"
#include "platform/core/entry.h"
#include "platform/core/given_keys.h"
#include "platform/core/services.h"
#include "platform/desktop/options.h"
#include "platform/desktop/settings_file.h"
#include "platform/desktop/standard_streams.h"
#include "platform/record/record_entry.h"
#include "platform/sdl/sdl_backend.h"
#include "quorvane_version.h"
#include "shell/shell.h"
#ifndef _WIN32
#include "platform/saver/saver_entry.h"
#include "platform/x11/message_box.h"
#endif

namespace {

// --help's and --version's answer: 0 when all of it reached standard output, else 1 with the
// cause on standard error.
int answer(const char* text) {
  // The text goes in as an argument and not as the format, so a percent sign added to it later
  // would still print as itself.
  qv::printf("%s", text);
  // Printing alone does not decide the exit status: finish_text_screen() does, so output that
  // could not be written ends in status 1 even though the printf above returned.
  return qv::finish_text_screen() ? 0 : 1;
}

// One literal, joined at compile time from the pieces that the platform tests leave in, so the
// Windows text has no word of the screensaver options or of recording. The defaults it quotes,
// such as 30 seconds for --duration, are plain text here and must be changed by hand together with
// the options.
constexpr const char* kUsage =
    "Usage: quorvane [OPTION]...\n"
    "\n"
    "Quorvane is a keyboard-driven 16-colour graphics toy: a point wanders about\n"
    "the centre of the screen, and at every step a line, circle, arc or filled\n"
    "figure is drawn at it and at its three mirror images.\n"
    "\n"
    "With no options it first asks on this terminal which display to use (1, 2\n"
    "or 3; any other answer detects it), then opens a window. The help window\n"
#ifdef _WIN32
    "lists the keys (press ? to show it again); README.txt beside the program\n"
    "lists them all. Esc ends the program.\n"
#else
    "lists the keys (press ? to show it again); the manual page quorvane(6) lists\n"
    "them all. Esc ends the program.\n"
#endif
    "\n"
    "Options:\n"
    "  -m, --mode MODE     answer the display question: ega, vga350 or vga480\n"
    "                      (or 1, 2, 3); nothing is asked\n"
    "  -f, --fullscreen    start in full screen\n"
    "  -w, --window WxH    the window's first size in pixels, e.g. 1280x960\n"
    "  -s, --seed N        start the clock, and so the random walk, at N instead of\n"
    "                      the time of day: the same seed and keys give the same\n"
    "                      pictures\n"
    "  -k, --keys STRING   type these keys at start (the first closes the help)\n"
    "      --at S:KEYS     type KEYS S seconds after the window opened (emulated\n"
    "                      time, e.g. --at 12.5:q); give it as often as you like.\n"
    "                      S#CODE types an extended key (an arrow, a function\n"
    "                      key) by its scan code, as the page's links write them\n"
    "      --pictures-folder DIR\n"
    "                      where PrtSc saves pictures (default: the XDG pictures\n"
    "                      folder, else the home folder)\n"
    "      --default-mode MODE\n"
    "                      the display mode where neither --mode nor the settings\n"
    "                      file gives one: nothing is asked (the desktop's menu)\n"
    "      --config FILE   read the settings from FILE instead (none: from no file)\n"
    "      --reduce-flashing\n"
    "                      flashing reduced: the palette effects, the page flicker\n"
    "                      and automatic mode slow down so that nothing flashes\n"
    "                      more than 3 times a second (QUORVANE_REDUCE_FLASHING=1\n"
    "                      in the environment does the same)\n"
    "  -h, --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "\n"
#ifdef _WIN32
    "The screensaver is quorvane.scr beside this program: right-click it and\n"
    "choose Install.\n"
    "\n"
    "In the window: F11 or Alt+Enter toggles full screen; PrtSc saves the picture\n"
    "as a PNG in the Pictures folder.\n"
#else
    "Screensaver mode: nothing is asked, no key is read, an error is one line on\n"
    "standard error, and a termination signal ends it.\n"
    "      --root          draw into the screensaver daemon's window\n"
    "                      (XSCREENSAVER_WINDOW), else into the whole screen\n"
    "      --window-id ID  draw into the X window ID (hex 0x... or decimal)\n"
    "      --clear-every S clear the screen every S seconds (default 60; 0 never)\n"
    "      --draw-mode M   changing (the default), lines, circles, arcs, discs or\n"
    "                      ellipses (or 1 to 5)\n"
    "      --auto          automatic mode, with its flashing palette\n"
    "      --speed X       how fast the walk runs, 0.1 to 10 (default 1: its own\n"
    "                      pace)\n"
    "      --fps           show the frame rate in the bottom left corner\n"
    "  --mode, --seed, --keys, --at and --reduce-flashing work there too.\n"
    "\n"
    "Recording: the run written into a file as fast as the machine goes, with no\n"
    "window, no sound device and no display; the help window shows unless --keys\n"
    "closes it, and Esc in --keys ends the recording early.\n"
    "      --record FILE   .mp4 (H.264, AAC sound), .webm (VP9, Opus), .mkv (FFV1\n"
    "                      lossless, FLAC), .gif (16 colours, 30 frames a second),\n"
    "                      .apng or .png (animated PNG, lossless); every refresh,\n"
    "                      60 a second of the run's own time, with its tone\n"
    "      --duration S    seconds of the run to record (default 30; 0 with .png:\n"
    "                      one picture)\n"
    "      --record-scale N  each pixel a block of N x N (1 to 4, default 1)\n"
    "  --mode (default vga480), --seed, --keys, --at and --reduce-flashing work\n"
    "  there too.\n"
    "\n"
    "Settings: $XDG_CONFIG_HOME/quorvane/quorvane.conf, else\n"
    "~/.config/quorvane/quorvane.conf, gives the defaults: one KEY = VALUE a line,\n"
    "the keys the long options' names (mode = ega, fullscreen = true); the command\n"
    "line overrides it. help, version, config, default-mode, root, window-id, at,\n"
    "record, duration and record-scale are for the command line only; recordings\n"
    "read the file too.\n"
    "\n"
    "In the window: F11 or Alt+Enter toggles full screen; PrtSc saves the picture\n"
    "as a PNG in the pictures folder: XDG_PICTURES_DIR, else the folder that\n"
    "xdg-user-dir PICTURES names, else the home folder.\n"
    "F12 saves it too, where the desktop takes PrtSc for itself; Shift+F12 saves\n"
    "it at 4:3 in square pixels (640x480), for viewers that would squash 640x350.\n"
    "Ctrl+Shift+R starts and stops recording the run as an .mp4 in the videos\n"
    "folder: XDG_VIDEOS_DIR, else the folder that xdg-user-dir VIDEOS names, else\n"
    "the home folder.\n"
#endif
    "\n"
    "Example: quorvane --mode 3 --seed 7 --keys \"1 \" always freezes on the same\n"
    "picture.\n"
    "\n"
    "Warning: the palette effects (Q, W, V) and automatic mode (A) flash rapidly\n"
    "and may trigger seizures in people with photosensitive epilepsy, unless\n"
    "flashing is reduced.\n";

// Handed to run_program() in main() as the way to show an error. It returns without a box when the
// program was not started from the desktop; otherwise it tidies the text for a message box, so
// that "No display\r\n" is shown as "No display".
void show_error_where_no_terminal(const std::string& text) {
  if (!qv::desktop::started_from_desktop()) return;
  std::string message;
  for (const char c : text) {
    // Carriage returns are dropped wherever they stand, not just at the end: "a\r\nb\r\n" becomes
    // "a\nb\n", and the loop below, which looks for newlines alone, can then trim it to "a\nb".
    if (c != '\r') message += c;
  }
  while (!message.empty() && message.back() == '\n') message.pop_back();
  // Empty text, or text of nothing but line ends, has been trimmed to nothing by now, and the box
  // would say nothing.
  if (message.empty()) message = "Quorvane ended on an error.";
#ifdef _WIN32
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quorvane", message.c_str(), nullptr);
#else
  // SDL's box draws with the X server's core fonts; a server without them gets our own.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quorvane", message.c_str(), nullptr) != 0) {
    qv::x11::show_message_box("Quorvane", message);
  }
#endif
}

// The settings file's options with the command line's over them (settings_file.h); false, with
// the message given, when the file that --config names cannot be read. The faults of a file
// that can be read are told on standard error, and the run goes on without those lines.
bool with_settings(int argc, char** argv, const qv::desktop::Options& given,
                   qv::desktop::Options* options) {
  namespace desktop = qv::desktop;
  // Holds the built-in defaults until a file is loaded into it. With no_config, or with no file
  // found, it stays so, and the parse below then lays the command line over the plain defaults.
  desktop::Options settings;
  std::vector<std::string> messages;
  if (!given.no_config) {
    // A path from --config wins; the environment is looked at only without one. Either variable
    // may be unset, in which case getenv passes on a null pointer. An empty result means there is
    // nowhere to look, and counts as a missing file.
    const std::string path =
        !given.config.empty()
            ? given.config
            : desktop::settings_file_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    const desktop::SettingsFile read =
        path.empty() ? desktop::SettingsFile::kMissing
                     : desktop::load_settings_file(path, &settings, &messages);
    // Only a file the user named has to be readable. When the default file is missing or fails to
    // load, the run goes on, with whatever messages the loader left printed further down.
    if (!given.config.empty() && read != desktop::SettingsFile::kRead) {
      // The missing file gets its message here; for another failure the messages are those that
      // load_settings_file() gathered.
      if (read == desktop::SettingsFile::kMissing) {
        messages.push_back("quorvane: cannot read the settings file " + qv::shown(path) +
                           ": No such file or directory");
      }
      // Printed here as well as below, because this return would otherwise lose them.
      for (const std::string& m : messages) std::fprintf(stderr, "%s\n", m.c_str());
      return false;
    }
  }
  for (const std::string& m : messages) std::fprintf(stderr, "%s\n", m.c_str());
  // The same command line again, now over the settings: it was read once already, so it holds.
  const desktop::ParseResult parsed = desktop::parse_options_over(argc, argv, settings, options);
  if (!parsed.ok) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return false;
  }
  // Mode 0 means that neither the command line nor the file chose one, so this has to come after
  // the two are merged. With --default-mode vga480, a file that says ega still gives 1, and a file
  // without a mode gives 3. If no default was given either, the mode stays 0.
  if (options->mode == 0) options->mode = options->default_mode;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // SDL expects this call before it is initialised in a program that supplies its own main, as
  // SDL_MAIN_HANDLED declares.
  SDL_SetMainReady();
  // Done before the settings file or anything else is opened: on POSIX systems a new file takes
  // the lowest free descriptor, so one opened while standard error is closed could receive the
  // error messages.
  qv::desktop::fill_closed_standard_descriptors();
  qv::desktop::Options given;
  // This first pass runs over the defaults alone. It finds usage errors, --help and --version, and
  // tells with_settings() which file to read, if any.
  const qv::desktop::ParseResult parsed = qv::desktop::parse_options(argc, argv, &given);
  if (!parsed.ok) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 2;
  }
  // Answered before the settings are read, so a settings file that cannot be read does not keep
  // the help or the version from being shown.
  if (given.help) return answer(kUsage);
  if (given.version) {
    // The temporary string lives until the end of the full expression, so the pointer stays valid
    // for the whole of answer().
    return answer((std::string(qv::kProgramName) + " " + qv::kVersion + "\n").c_str());
  }
  qv::desktop::Options options;
  // From here on the merged options are the ones to use; given knows nothing of the settings file.
  if (!with_settings(argc, argv, given, &options)) return 2;
  // Flashing reduced by the environment, the command line or the settings file.
  std::string warning;
  // The environment stands on the left so that it is read every time: with the operands swapped,
  // an option already set would skip the call, and its warning would be lost. Either source can
  // turn the reduction on, and neither can turn off what the other asked for. It is set before the
  // screensaver, the recording or the window starts.
  qv::reduce_flashing =
      qv::desktop::reduce_flashing_from_env(std::getenv("QUORVANE_REDUCE_FLASHING"), &warning) ||
      options.reduce_flashing;
  if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
  // The keys given at start may come from the settings file too.
  qv::given_keys::give(options.keys, options.at);
#ifdef _WIN32
  if (options.saver) {
    std::fprintf(stderr,
                 "quorvane: on Windows the screensaver is quorvane.scr, not an option "
                 "(try 'quorvane --help')\n");
    return 2;
  }
#else
  // Tested before the recording, so the screensaver would run if both were set. The keys and the
  // flashing choice are already in place for either.
  if (options.saver) return qv::saver::run_saver(options);
#endif
  // A recording returns from here without the SDL backend ever being made.
  if (!options.record.empty()) return qv::record::run_record(options);
  // The modes run from 0 to 3, so the narrowing loses nothing. It is set before run_program(),
  // which starts the code that needs the answer.
  qv::display_answer = static_cast<int16_t>(options.mode);
  // Making the backend opens no window and does not start SDL's video; that waits until the
  // program first asks for a display.
  qv::install_backend(qv::make_sdl_backend(options));
  // qv::main is the program's own main, not this function.
  const int status = qv::run_program(qv::main, show_error_where_no_terminal);
  // The status is kept first, so that holding the console comes after the program has ended and
  // does not change what is returned.
  qv::desktop::hold_own_console();
  return status;
}
