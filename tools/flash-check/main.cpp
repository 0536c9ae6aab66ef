// flash-check: says whether a run of the program, or a file (a video, a GIF, an animated PNG),
// flashes more than three times in any second, and where and when its worst second is. The
// definitions are those of platform/flash/flash_check.h. Status 0 within the limit, 1 over it,
// 2 when the command line or the file cannot be used.

#include <charconv>
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>
#include <string_view>

#include "platform/core/shown.h"
#include "platform/desktop/options.h"
#include "tools/flash-check/file_check.h"
#include "tools/flash-check/run_check.h"

namespace {

// Nothing ties this text to parse(), so a new option or a changed limit or default has to be
// written in both.
constexpr const char* kUsage =
    "Usage: flash-check [--shown WxH] [--rate HZ] [--] FILE\n"
    "       flash-check [--shown WxH] --run [--mode MODE] [--seed N] [--keys KEYS]\n"
    "                   [--at SECONDS KEYS]... [--seconds S] [--reduce-flashing]\n"
    "                   [--saver [--auto]]\n"
    "\n"
    "Says whether a recording (any video, GIF or animated PNG that ffmpeg reads), or a\n"
    "run of Quorvane on its test backend, flashes more than 3 times in any second:\n"
    "general flashes (light and dark) and red flashes (saturated red), counted over\n"
    "the worst area of the picture, with the worst second of each.\n"
    "\n"
    "  --shown WxH        the picture's size on a 1024x768 screen (default 1024x768, the\n"
    "                     whole screen): a picture shown larger is checked more strictly\n"
    "  --rate HZ          the display's refresh rate a file is checked at (default 60)\n"
    "  --run              check a run of the program instead of a file:\n"
    "    --mode MODE      ega, vga350 or vga480 (or 1, 2, 3; default vga480)\n"
    "    --seed N         the program's --seed (default: the time of day)\n"
    "    --keys KEYS      keys typed at start (the first closes the help window)\n"
    "    --at SECONDS KEYS  keys typed that many seconds into the run\n"
    "    --seconds S      the run's length in the program's own time (default 10)\n"
    "    --reduce-flashing  the program's --reduce-flashing\n"
    "    --saver          the screensaver's run instead (no help window, no keys but\n"
    "                     those at start, the draw mode changing, the screen cleared)\n"
    "    --auto           the screensaver's automatic mode\n"
    "  -h, --help         show this help and exit\n"
    "\n"
    "Exit status: 0 within the limit, 1 over it, 2 when the command line or the file\n"
    "cannot be used.\n";

// What parse() reads. Settings for both kinds of check are kept side by side, because --run may
// come after the options it governs. `seeded` and `rate_given` record that the option was there,
// which the value cannot tell: 0 is a valid seed, and 60 may be typed as well as left out.
struct Arguments {
  bool help = false;
  bool run = false;
  bool rate_given = false;
  std::string file;
  bool seeded = false;
  qv::flash::RunSettings run_settings;
  qv::flash::FileSettings file_settings;
};

// Not a std::exception, so it is caught by its own handler around parse() in main, which adds the
// hint about --help.
struct UsageError {
  std::string what;
};

[[noreturn]] void bad(const std::string& what) {
  throw UsageError{what};
}

// Takes a whole number from 0 to `high` only if the entire text is digits: "12a" stops short of
// the end, and a sign or a blank is refused by from_chars for an unsigned type. A number too large
// for 64 bits comes back as an error. *out may have been written even when the answer is false.
bool whole(std::string_view text, uint64_t high, uint64_t* out) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return error == std::errc{} && end == text.data() + text.size() && *out <= high;
}

// A decimal number such as 2, 2.5 or .5, without sign or exponent.
bool decimal(std::string_view text, double* out) {
  // The characters are checked first because std::stod also takes signs, exponents, "inf" and
  // "nan", and would read "1.2.3" as 1.2 without complaint.
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos ||
      text.find('.') != text.rfind('.') || text == ".") {
    return false;
  }
  *out = std::stod(std::string(text));
  return true;
}

// Splits at the first x: "1280x960" gives 1280 and 960, while "1x2x3" leaves "2x3" for the height,
// which whole() refuses. The limit of 100000 keeps both numbers within an int.
void size_value(const std::string& v, int* w, int* h) {
  const std::size_t x = v.find('x');
  uint64_t a = 0, b = 0;
  if (x == std::string::npos || !whole(std::string_view(v).substr(0, x), 100000, &a) ||
      !whole(std::string_view(v).substr(x + 1), 100000, &b) || a == 0 || b == 0) {
    bad("invalid value '" + qv::shown(v) + "' for --shown: WIDTHxHEIGHT, e.g. 1280x960");
  }
  *w = static_cast<int>(a);
  *h = static_cast<int>(b);
}

// The cast keeps a byte above 127 from reaching key_gives as a negative number where char is
// signed.
void keys_value(const std::string& option, const std::string& v) {
  for (const char c : v) {
    if (!qv::desktop::key_gives(static_cast<unsigned char>(c))) {
      bad("invalid value '" + qv::shown(v) + "' for " + option + ": no key gives '" +
          qv::shown(std::string(1, c)) + "'");
    }
  }
}

// Reads the arguments in one pass, checking each value as it comes, and leaves the rules between
// options until after the loop, so their order on the command line does not matter. Throws
// UsageError through bad() at the first thing wrong.
Arguments parse(int argc, char** argv) {
  Arguments a;
  // Set by each option that has a meaning for a run alone; run_option keeps the last of them for
  // the message.
  bool run_only = false;
  std::string run_option;
  // Moves the loop's own index on, so the value is not read again as an option. The next argument
  // is taken whatever it looks like: in "--seed --run" the value is "--run".
  auto value = [&](int& i, const std::string& name) -> std::string {
    if (i + 1 >= argc) bad("option '" + name + "' needs a value");
    return argv[++i];
  };
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // After "--" even a name that begins with a dash is a file.
    if (options_end) {
      if (!a.file.empty()) bad("unexpected argument '" + qv::shown(arg) + "': one file at a time");
      a.file = arg;
    } else if (arg == "--") {
      options_end = true;
    } else if (arg == "-h" || arg == "--help") {
      a.help = true;
    } else if (arg == "--run") {
      a.run = true;
    } else if (arg == "--shown") {
      // Goes to both settings, as it is not yet known whether a run or a file is checked.
      const std::string v = value(i, arg);
      size_value(v, &a.run_settings.shown_width, &a.run_settings.shown_height);
      a.file_settings.shown_width = a.run_settings.shown_width;
      a.file_settings.shown_height = a.run_settings.shown_height;
    } else if (arg == "--rate") {
      const std::string v = value(i, arg);
      double hz = 0;
      if (!decimal(v, &hz) || hz <= 0 || hz > 480) {
        bad("invalid value '" + qv::shown(v) + "' for --rate: a rate above 0 and up to 480");
      }
      a.file_settings.refresh_hz = hz;
      a.rate_given = true;
    } else if (arg == "--mode") {
      const std::string v = value(i, arg);
      if (v == "ega" || v == "1") {
        a.run_settings.mode = 1;
      } else if (v == "vga350" || v == "2") {
        a.run_settings.mode = 2;
      } else if (v == "vga480" || v == "3") {
        a.run_settings.mode = 3;
      } else {
        bad("invalid value '" + qv::shown(v) + "' for --mode: ega, vga350, vga480, or 1, 2, 3");
      }
      run_only = true;
      run_option = arg;
    } else if (arg == "--seed") {
      const std::string v = value(i, arg);
      uint64_t n = 0;
      if (!whole(v, UINT32_MAX, &n)) {
        bad("invalid value '" + qv::shown(v) + "' for --seed: a whole number from 0 to " +
            "4294967295");
      }
      a.run_settings.seed = static_cast<uint32_t>(n);
      a.seeded = true;
      run_only = true;
      run_option = arg;
    } else if (arg == "--keys") {
      const std::string v = value(i, arg);
      keys_value(arg, v);
      a.run_settings.keys = v;
      run_only = true;
      run_option = arg;
    } else if (arg == "--at") {
      // Two calls in separate statements, so the seconds are taken before the keys: "--at 2.5 q"
      // moves the index on by two.
      const std::string at = value(i, arg);
      const std::string keys = value(i, arg);
      qv::flash::TimedKeys k;
      if (!decimal(at, &k.at_seconds)) {
        bad("invalid value '" + qv::shown(at) + "' for --at: a number of seconds, e.g. 2.5");
      }
      keys_value(arg, keys);
      k.keys = keys;
      a.run_settings.later.push_back(k);
      run_only = true;
      run_option = arg;
    } else if (arg == "--seconds") {
      const std::string v = value(i, arg);
      double s = 0;
      if (!decimal(v, &s) || s <= 0 || s > qv::flash::kLongestRun) {
        bad("invalid value '" + qv::shown(v) + "' for --seconds: more than 0, at most 3600");
      }
      a.run_settings.seconds = s;
      run_only = true;
      run_option = arg;
    } else if (arg == "--reduce-flashing") {
      a.run_settings.reduce_flashing = true;
      run_only = true;
      run_option = arg;
    } else if (arg == "--saver") {
      a.run_settings.saver = true;
      run_only = true;
      run_option = arg;
    } else if (arg == "--auto") {
      a.run_settings.saver_automatic = true;
      run_only = true;
      run_option = arg;
    } else if (arg.size() > 1 && arg[0] == '-') {
      bad("unknown option '" + qv::shown(arg) + "'");
    } else if (a.file.empty()) {
      a.file = arg;
    } else {
      bad("unexpected argument '" + qv::shown(arg) + "': one file at a time");
    }
  }
  // Help wins over the rules below, so "--help" needs no FILE; a bad value met in the loop has
  // already thrown.
  if (a.help) return a;
  if (a.run && !a.file.empty()) bad("a run or a file, not both");
  if (!a.run && a.file.empty()) bad("nothing to check: a FILE, or --run");
  if (!a.run && run_only) bad("option '" + run_option + "' is for --run");
  if (a.run && a.rate_given) bad("a run is checked at the program's own 60 Hz: no --rate");
  if (a.run_settings.saver_automatic && !a.run_settings.saver) bad("--auto is for --saver");
  if (a.run_settings.saver && !a.run_settings.later.empty()) {
    bad("the screensaver takes keys at its start alone: no --at");
  }
  // Has to wait until here, since --seconds may follow --at. Keys at the very end pass: with
  // "--seconds 5", "--at 5 q" is accepted and "--at 5.5 q" refused.
  for (const qv::flash::TimedKeys& k : a.run_settings.later) {
    if (k.at_seconds > a.run_settings.seconds) {
      bad("keys at " + qv::shown(std::to_string(k.at_seconds)) + " s come after the run's end");
    }
  }
  return a;
}

// Prints the verdict and returns the program's exit status for it.
int print_report(const std::string& what, const qv::flash::Report& r) {
  std::printf("flash-check: %s\n%s", what.c_str(), qv::flash::describe(r).c_str());
  if (r.over_limit()) {
    std::printf("over the limit: more than %d flashes in a second\n", qv::flash::kMostFlashes);
  } else {
    std::printf("within the limit of %d flashes in any second\n", qv::flash::kMostFlashes);
  }
  return r.over_limit() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments a;
  try {
    a = parse(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "flash-check: %s (try 'flash-check --help')\n", e.what.c_str());
    return 2;
  }
  if (a.help) {
    std::fputs(kUsage, stdout);
    // Flushed here so that a failed write, as on a full disk, shows in the exit status.
    return std::fflush(stdout) == 0 ? 0 : 2;
  }
  // Whatever goes wrong in either check ends as status 2, which leaves 1 to mean over the limit.
  try {
    if (a.run) {
      qv::flash::RunSettings& s = a.run_settings;
      // The seed is printed in the title below, so a run seeded by the time can be repeated with
      // --seed.
      if (!a.seeded) s.seed = static_cast<uint32_t>(std::time(nullptr));
      // Indexed by the mode's number, 1 to 3; the empty first entry only fills place 0.
      static constexpr const char* kModes[] = {"", "ega", "vga350", "vga480"};
      char what[200];
      std::snprintf(what, sizeof what, "a %s in mode %s, seed %u, %g s, flashing %s",
                    s.saver ? (s.saver_automatic ? "screensaver's run in automatic mode"
                                                 : "screensaver's run")
                            : "run",
                    kModes[s.mode], static_cast<unsigned>(s.seed), s.seconds,
                    s.reduce_flashing ? "reduced" : "not reduced");
      return print_report(what, qv::flash::check_run(s));
    }
    int w = 0, h = 0;
    // A statement of its own, because check_file fills w and h: inside the call below, the title
    // might be built before they are set.
    const qv::flash::Report r = qv::flash::check_file(a.file, a.file_settings, &w, &h);
    return print_report("'" + qv::shown(a.file) + "', " + std::to_string(w) + "x" +
                            std::to_string(h) + " at " +
                            std::to_string(static_cast<int>(a.file_settings.refresh_hz)) + " Hz",
                        r);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "flash-check: %s\n", e.what());
    return 2;
  }
}
