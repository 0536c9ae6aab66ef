/*
 * Turns a command line, or one name and value of a settings file, into Options through a single
 * table, kRows, whose rows each carry a check that validates a text and stores it.
 * parse_options_over finds the row for an argument, gets its value and runs the check at once; the
 * rules between modes wait until the last argument is read. For those rules the checks leave the
 * name of a mode-bound option in saver_only, window_only or record_only. apply_setting runs the
 * same checks on a copy of the options, so that a refused setting changes nothing.
 */
#include "platform/desktop/options.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/desktop/window_id.h"
#include "platform/record/format.h"

namespace qv::desktop {
namespace {

// A value's check: stores what the value says into the options, or returns false and says in
// `want` what the option wants instead.
using Check = bool (*)(std::string_view value, Options* out, std::string* want);

struct Row {
  const char* name;  // the long form, without its "--"
  char letter;       // the short form's letter, 0 for none
  bool takes_value;
  Check check;  // for an option without a value: called with an empty value
  // Whether a settings file may give it: not what only makes sense for one run (an answer and
  // exit, another file, a screensaver's window, one run's keys at moments or its recording).
  bool in_file = true;
};

// A whole number of decimal digits, no sign, within [low, high].
bool whole_number(std::string_view text, uint64_t low, uint64_t high, uint64_t* out) {
  // For an unsigned type from_chars takes no sign and no leading space, and stop == end refuses
  // text after the digits, as in "12x". *out may already hold the number when the range test
  // fails, so the callers parse into a local and store it only on success.
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, *out);
  return error == std::errc{} && stop == end && *out >= low && *out <= high;
}

// The checks of options without a value ignore the text they get and cannot fail, so they leave
// `want` alone.
bool check_help(std::string_view, Options* out, std::string*) {
  out->help = true;
  return true;
}

bool check_version(std::string_view, Options* out, std::string*) {
  out->version = true;
  return true;
}

// A value named by one of a table's words: its number in *number.
struct Name {
  const char* name;
  int number;
};
// The match is exact, capitals included. When no word fits, *number stays as it was, so a refused
// value does not disturb the field behind it.
template <std::size_t N>
bool named(std::string_view value, const Name (&names)[N], int* number) {
  for (const Name& n : names) {
    if (value == n.name) {
      *number = n.number;
      return true;
    }
  }
  return false;
}

bool check_mode(std::string_view value, Options* out, std::string* want) {
  static constexpr Name kNames[] = {{"ega", 1}, {"vga350", 2}, {"vga480", 3},
                                    {"1", 1},   {"2", 2},      {"3", 3}};
  if (named(value, kNames, &out->mode)) return true;
  *want = "ega, vga350, vga480, or 1, 2, 3";
  return false;
}

bool check_fullscreen(std::string_view, Options* out, std::string*) {
  out->fullscreen = true;
  out->window_only = "--fullscreen";
  return true;
}

bool check_window(std::string_view value, Options* out, std::string* want) {
  *want = "WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxWindowSide);
  // The split is at the first x: "800x600" gives 800 and 600, while "800x600x2" leaves "600x2" for
  // the height, which whole_number refuses. Both sides are read before either field is set.
  const std::size_t x = value.find('x');
  if (x == std::string_view::npos) return false;
  uint64_t w = 0, h = 0;
  if (!whole_number(value.substr(0, x), 1, kMaxWindowSide, &w) ||
      !whole_number(value.substr(x + 1), 1, kMaxWindowSide, &h)) {
    return false;
  }
  out->window_width = static_cast<int>(w);
  out->window_height = static_cast<int>(h);
  out->window_only = "--window";
  return true;
}

bool check_seed(std::string_view value, Options* out, std::string* want) {
  uint64_t n = 0;
  // The number is read in 64 bits, so 4294967296 is parsed and then refused by the range instead
  // of wrapping to 0; the cast below loses nothing.
  if (!whole_number(value, 0, UINT32_MAX, &n)) {
    *want = "a whole number from 0 to 4294967295";
    return false;
  }
  out->seeded = true;
  out->seed = static_cast<uint32_t>(n);
  return true;
}

bool check_keys(std::string_view value, Options* out, std::string* want) {
  // One character that no key gives refuses the whole text before out->keys is touched. An empty
  // value passes and means no keys.
  for (const char c : value) {
    if (!key_gives(static_cast<unsigned char>(c))) {
      *want = "no key gives '" + shown(std::string(1, c)) + "'";
      return false;
    }
  }
  out->keys = value;
  return true;
}

bool check_reduce_flashing(std::string_view, Options* out, std::string*) {
  out->reduce_flashing = true;
  return true;
}

bool check_at(std::string_view value, Options* out, std::string* want) {
  return given_keys::parse_timed(value, &out->at, want);
}

bool check_root(std::string_view, Options* out, std::string*) {
  out->saver = true;
  return true;
}

bool check_window_id(std::string_view value, Options* out, std::string* want) {
  // The copy into a string supplies the terminating null, which a string_view does not promise.
  if (!parse_window_id(std::string(value).c_str(), &out->window_id)) {
    *want = "an X window id, in hex (0x...) or decimal";
    return false;
  }
  // Naming a window is enough to choose screensaver mode; --root need not be given as well.
  out->saver = true;
  return true;
}

// The longest clear interval: a day.
constexpr uint64_t kLongestClear = 86400;

bool check_clear_every(std::string_view value, Options* out, std::string* want) {
  uint64_t n = 0;
  if (!whole_number(value, 0, kLongestClear, &n)) {
    *want = "a number of seconds from 0 (never) to 86400";
    return false;
  }
  out->clear_every = static_cast<long>(n);
  out->saver_only = "--clear-every";
  return true;
}

bool check_draw_mode(std::string_view value, Options* out, std::string* want) {
  // 0 can be chosen only by its word: the digits start at 1, so "0" is refused.
  static constexpr Name kNames[] = {
      {"changing", 0}, {"lines", 1}, {"circles", 2}, {"arcs", 3}, {"discs", 4}, {"ellipses", 5},
      {"1", 1},        {"2", 2},     {"3", 3},       {"4", 4},    {"5", 5},
  };
  if (named(value, kNames, &out->draw_mode)) {
    out->saver_only = "--draw-mode";
    return true;
  }
  *want = "changing, lines, circles, arcs, discs, ellipses, or 1 to 5";
  return false;
}

bool check_auto(std::string_view, Options* out, std::string*) {
  out->automatic = true;
  out->saver_only = "--auto";
  return true;
}

// A decimal number such as 2, 0.5 or 1.25 (no sign, no exponent) within [low, high].
bool decimal_number(std::string_view text, double low, double high, double* out) {
  // from_chars itself would read a leading minus. The fixed format stops at an exponent, so "1e1"
  // fails on stop == end. "inf" and "nan" are read as numbers, and the range test turns them away,
  // nan because every ordered comparison with it is false.
  if (text.empty() || text[0] == '+' || text[0] == '-') return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, *out, std::chars_format::fixed);
  return error == std::errc{} && stop == end && *out >= low && *out <= high;
}

bool check_speed(std::string_view value, Options* out, std::string* want) {
  double speed = 0;
  if (!decimal_number(value, kSlowest, kFastest, &speed)) {
    *want = "a number from 0.1 to 10 (1 is the program's own pace)";
    return false;
  }
  out->speed = speed;
  out->saver_only = "--speed";
  return true;
}

bool check_fps(std::string_view, Options* out, std::string*) {
  out->show_fps = true;
  out->saver_only = "--fps";
  return true;
}

bool check_config(std::string_view value, Options* out, std::string* want) {
  if (value.empty()) {
    *want = "a file, or none";
    return false;
  }
  // The two fields are set together, so the last --config given decides: "none" clears an earlier
  // file name, and a file name takes back an earlier "none".
  out->no_config = value == "none";
  out->config = out->no_config ? "" : std::string(value);
  return true;
}

bool check_default_mode(std::string_view value, Options* out, std::string* want) {
  // check_mode writes into a scratch Options, so the words of --mode serve here too while
  // out->mode, the explicit answer, stays as it is.
  Options mode;
  if (!check_mode(value, &mode, want)) return false;
  out->default_mode = mode.mode;
  out->window_only = "--default-mode";
  return true;
}

bool check_pictures_folder(std::string_view value, Options* out, std::string* want) {
  if (value.empty()) {
    *want = "a folder";
    return false;
  }
  out->pictures_folder = value;
  out->window_only = "--pictures-folder";
  return true;
}

bool check_record(std::string_view value, Options* out, std::string* want) {
  if (value.empty()) {
    *want = "a file name";
    return false;
  }
  out->record = value;
  return true;
}

// Seconds as digits with at most three after a point: "30", "2.5".
bool check_duration(std::string_view value, Options* out, std::string* want) {
  *want = "seconds from 0 to 86400, e.g. 30 or 2.5";
  // Without a point, find returns npos and substr(0, npos) is the whole text. With one, both sides
  // need digits: ".5" and "3." are refused.
  const std::size_t point = value.find('.');
  const std::string_view whole = value.substr(0, point);
  const std::string_view part =
      point == std::string_view::npos ? std::string_view{} : value.substr(point + 1);
  uint64_t w = 0;
  uint64_t f = 0;
  if (!whole_number(whole, 0, static_cast<uint64_t>(kLongestRecording), &w)) return false;
  if (point != std::string_view::npos && (part.size() > 3 || !whole_number(part, 0, 999, &f))) {
    return false;
  }
  // Dividing by ten once per digit keeps leading zeros in their place: "2.5" gives 5 / 10, so 2.5
  // seconds, and "1.050" gives 50 divided three times, so 1.05.
  double fraction = static_cast<double>(f);
  for (std::size_t i = 0; i < part.size(); ++i) fraction /= 10;
  const double seconds = static_cast<double>(w) + fraction;
  // The whole part alone was held to the limit above, so "86400.5" gets this far and is refused
  // here.
  if (seconds > kLongestRecording) return false;
  out->duration = seconds;
  out->record_only = "--duration";
  return true;
}

bool check_record_scale(std::string_view value, Options* out, std::string* want) {
  uint64_t n = 0;
  if (!whole_number(value, 1, 4, &n)) {
    *want = "a whole number from 1 to 4";
    return false;
  }
  out->record_scale = static_cast<int>(n);
  out->record_only = "--record-scale";
  return true;
}

// The options, one row each; --help lists them in main.cpp's usage text. A new option is a row
// here, a field in Options and a line in the usage text.
constexpr Row kRows[] = {
    {"help", 'h', false, check_help, false},
    {"version", 0, false, check_version, false},
    {"mode", 'm', true, check_mode},
    {"fullscreen", 'f', false, check_fullscreen},
    {"window", 'w', true, check_window},
    {"seed", 's', true, check_seed},
    {"keys", 'k', true, check_keys},
    {"at", 0, true, check_at, false},
    {"config", 0, true, check_config, false},
    {"default-mode", 0, true, check_default_mode, false},
    {"pictures-folder", 0, true, check_pictures_folder},
    {"reduce-flashing", 0, false, check_reduce_flashing},
    // Screensaver mode.
    {"root", 0, false, check_root, false},
    {"window-id", 0, true, check_window_id, false},
    {"clear-every", 0, true, check_clear_every},
    {"draw-mode", 0, true, check_draw_mode},
    {"auto", 0, false, check_auto},
    {"speed", 0, true, check_speed},
    {"fps", 0, false, check_fps},
    // Recording: one run's output.
    {"record", 0, true, check_record, false},
    {"duration", 0, true, check_duration, false},
    {"record-scale", 0, true, check_record_scale, false},
};

// The screensaver's daemons write these two with one dash, as their older hacks read them.
bool one_dash_form(const std::string& arg) {
  // rfind with position 0 can match only at the start of the argument, which makes it a test for a
  // prefix.
  return arg == "-root" || arg == "-window-id" || arg.rfind("-window-id=", 0) == 0;
}

// Names must match in full; a shortened form such as "--full" finds no row.
const Row* find_long(std::string_view name) {
  for (const Row& r : kRows) {
    if (name == r.name) return &r;
  }
  return nullptr;
}

const Row* find_short(char letter) {
  for (const Row& r : kRows) {
    // Rows without a short form hold 0 as their letter and must not match a search for 0.
    if (r.letter != 0 && r.letter == letter) return &r;
  }
  return nullptr;
}

constexpr const char* kTry = " (try 'quorvane --help')";

ParseResult failure(const std::string& what) {
  return {false, "quorvane: " + what + kTry};
}

// The option as the user wrote it, for messages: "--name" or "-x".
std::string spelled(const Row& r, bool as_short) {
  return as_short ? std::string("-") + r.letter : std::string("--") + r.name;
}

}  // namespace

bool reduce_flashing_from_env(const char* value, std::string* warning) {
  warning->clear();
  if (value == nullptr) return false;
  std::string v;
  // Only ASCII capitals are folded, whatever the locale. The copy stops at nine characters, which
  // is enough: the longest word compared below has five, so a text that was cut can match none of
  // them.
  for (const char* c = value; *c != '\0' && v.size() <= 8; ++c) {
    v += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
  }
  if (v.empty() || v == "0" || v == "no" || v == "false" || v == "off") return false;
  if (v == "1" || v == "yes" || v == "true" || v == "on") return true;
  *warning = "quorvane: QUORVANE_REDUCE_FLASHING='" + shown(value) +
             "' is neither 1 nor 0: flashing is reduced";
  return true;
}

bool key_gives(unsigned char ch) {
  return given_keys::typable(ch);
}

ParseResult parse_options(int argc, const char* const* argv, Options* out) {
  return parse_options_over(argc, argv, Options{}, out);
}

// The checks write straight into *out, so after a failure it holds what the arguments before the
// bad one stored; use it only when the result is ok. Reading starts at argv[1], as argv[0] is the
// program's name.
ParseResult parse_options_over(int argc, const char* const* argv, const Options& base,
                               Options* out) {
  *out = base;
  // Only what the command line gives can go against the mode it asks for.
  out->saver_only.clear();
  out->window_only.clear();
  out->record_only.clear();
  int given = 0;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // This has to come before the short options are looked at: "-window-id" would otherwise be
    // read as -w with the value "indow-id". With the dash added, "-window-id=0x1a" goes the way of
    // "--window-id=0x1a".
    if (!options_end && one_dash_form(arg)) arg.insert(0, "-");
    // The program takes no plain arguments, so whatever follows "--" is refused too. An empty
    // argument and a lone "-" also end here, which makes arg[1] valid below.
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      return failure("unexpected argument '" + shown(arg) + "'");
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    const Row* row = nullptr;
    bool as_short = false;
    bool attached = false;  // the value is part of this argument
    std::string value;
    if (arg[1] == '-') {
      const std::size_t eq = arg.find('=');
      // The second argument of substr is a length: in "--mode=ega" the sign is at 6 and the name
      // has 6 - 2 = 4 characters; without a sign npos takes the rest. Only the first sign splits,
      // so a value may contain others.
      row = find_long(std::string_view(arg).substr(2, eq == std::string::npos ? eq : eq - 2));
      if (eq != std::string::npos) {
        attached = true;
        value = arg.substr(eq + 1);
      }
      if (row == nullptr) {
        return failure("unknown option '" + shown(arg.substr(0, eq)) + "'");
      }
    } else {
      as_short = true;
      row = find_short(arg[1]);
      if (row == nullptr) return failure("unknown option '" + shown(arg.substr(0, 2)) + "'");
      // What follows the letter is its value, as in "-mega" for the mode ega. Letters cannot be
      // bundled: "-fh" is refused, because -f takes no value.
      if (arg.size() > 2) {
        if (!row->takes_value) return failure("unknown option '" + shown(arg) + "'");
        attached = true;
        value = arg.substr(2);
      }
    }
    const std::string name = spelled(*row, as_short);
    if (!row->takes_value && attached) {
      return failure("option '" + name + "' takes no value");
    }
    if (row->takes_value && !attached) {
      if (i + 1 >= argc) return failure("option '" + name + "' needs a value");
      // The next argument is the value even when it starts with a dash: "--config --help" names a
      // file "--help". Advancing i keeps it from being read again as an option.
      value = argv[++i];
    }
    std::string want;
    if (!row->check(value, out, &want)) {
      return failure("invalid value '" + shown(value) + "' for " + name + ": " + want);
    }
    // --help and --version answer alone: the second option given is the one too many.
    if (++given > 1 && (out->help || out->version)) {
      return failure("unexpected argument '" + shown(arg) + "'");
    }
  }
  // These tests wait for the end of the loop so that the order of options does not matter:
  // "--speed 2 --root" is as good as "--root --speed 2".
  if (!out->saver && !out->saver_only.empty()) {
    return failure("option '" + out->saver_only +
                   "' is for screensaver mode (with --root or --window-id)");
  }
  if (!out->record.empty()) {
    if (out->saver) return failure("option '--record' does not go with screensaver mode");
    if (!out->window_only.empty()) {
      return failure("option '" + out->window_only + "' is for the program's own window, " +
                     "not for recording");
    }
    const record::Format* f = record::format_for(out->record, out->duration);
    if (f == nullptr) {
      return failure("cannot record '" + shown(out->record) + "': unknown file type (use " +
                     record::known_extensions() + ")");
    }
    // Comparing with exactly 0 is sound here, since "0", "0.0" and "0.000" all come out of
    // check_duration as 0 without rounding.
    if (out->duration == 0 && f->kind != record::Kind::kPng) {
      return failure("invalid value '0' for --duration: a recording lasts more than 0 " +
                     std::string("seconds (0 only for a .png picture)"));
    }
  } else if (!out->record_only.empty()) {
    return failure("option '" + out->record_only + "' is for recording (with --record)");
  }
  if (out->saver && !out->window_only.empty()) {
    return failure("option '" + out->window_only + "' is for the program's own window, not " +
                   "for screensaver mode");
  }
  return {};
}

bool apply_setting(std::string_view name, std::string_view value, Options* out, std::string* why) {
  const Row* row = find_long(name);
  if (row == nullptr) {
    *why = "unknown setting '" + shown(name) + "'";
    return false;
  }
  if (!row->in_file) {
    *why = "'" + shown(name) + "' is for the command line, not for a settings file";
    return false;
  }
  // The check writes into this copy, which replaces *out only at the end; each return before that
  // leaves the caller's options as they were.
  Options set = *out;
  if (!row->takes_value) {
    static constexpr Name kWords[] = {{"true", 1},  {"yes", 1}, {"on", 1},  {"1", 1},
                                      {"false", 0}, {"no", 0},  {"off", 0}, {"0", 0}};
    int on = 0;
    if (!named(value, kWords, &on)) {
      *why = "invalid value '" + shown(value) + "' for " + std::string(name) + ": true or false";
      return false;
    }
    // The check of such an option can only turn its field on, so a word for "no" ends here without
    // calling it.
    if (on == 0) return true;
  }
  std::string want;
  // For an option without a value the word has done its work above, and the check gets an empty
  // text, as it does from the command line.
  if (!row->check(row->takes_value ? value : std::string_view(), &set, &want)) {
    *why = "invalid value '" + shown(value) + "' for " + std::string(name) + ": " + want;
    return false;
  }
  // A setting for one mode is no fault where the program runs in the other: it just does not
  // count there.
  set.saver_only = out->saver_only;
  set.window_only = out->window_only;
  *out = set;
  return true;
}

}  // namespace qv::desktop
