// The window build's command line: what each option sets, and the one line a bad one gets.

#include "platform/desktop/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/pc_keys.h"
#include "platform/desktop/window_id.h"

namespace qv::test {
namespace {

using desktop::Options;
using desktop::parse_options;
using desktop::ParseResult;

ParseResult parse(std::vector<std::string> args, Options* out) {
  std::vector<const char*> argv{"quorvane"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parse_options(static_cast<int>(argv.size()), argv.data(), out);
}

// The fields of Options, compared as one line so that a failure shows them all.
std::string describe(const Options& o) {
  return "help=" + std::to_string(o.help) + " version=" + std::to_string(o.version) +
         " mode=" + std::to_string(o.mode) + " fullscreen=" + std::to_string(o.fullscreen) +
         " window=" + std::to_string(o.window_width) + "x" + std::to_string(o.window_height) +
         " seed=" + (o.seeded ? std::to_string(o.seed) : "clock") + " keys=[" +
         desktop::shown(o.keys) + "]";
}

TEST(Options, EachOptionSetsItsField) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string want;
  };
  const std::string none = "help=0 version=0 mode=0 fullscreen=0 window=0x0 seed=clock keys=[]";
  const Case cases[] = {
      {"no arguments: the question, the default window, the clock", {}, none},
      {"--help", {"--help"}, "help=1 version=0 mode=0 fullscreen=0 window=0x0 seed=clock keys=[]"},
      {"-h is --help",
       {"-h"},
       "help=1 version=0 mode=0 fullscreen=0 window=0x0 seed=clock keys=[]"},
      {"--version",
       {"--version"},
       "help=0 version=1 mode=0 fullscreen=0 window=0x0 seed=clock keys=[]"},
      {"--mode ega",
       {"--mode", "ega"},
       "help=0 version=0 mode=1 fullscreen=0 window=0x0 seed=clock keys=[]"},
      {"--mode=vga350",
       {"--mode=vga350"},
       "help=0 version=0 mode=2 fullscreen=0 window=0x0 seed=clock keys=[]"},
      {"-m vga480",
       {"-m", "vga480"},
       "help=0 version=0 mode=3 fullscreen=0 window=0x0 seed=clock keys=[]"},
      {"-m1, the value attached",
       {"-m1"},
       "help=0 version=0 mode=1 fullscreen=0 window=0x0 seed=clock keys=[]"},
      {"the last --mode wins",
       {"--mode", "1", "--mode", "3"},
       "help=0 version=0 mode=3 fullscreen=0 window=0x0 seed=clock keys=[]"},
      {"--fullscreen and -f",
       {"-f"},
       "help=0 version=0 mode=0 fullscreen=1 window=0x0 seed=clock keys=[]"},
      {"--window",
       {"--window", "800x600"},
       "help=0 version=0 mode=0 fullscreen=0 window=800x600 seed=clock keys=[]"},
      {"--window at its limits",
       {"-w", "1x8192"},
       "help=0 version=0 mode=0 fullscreen=0 window=1x8192 seed=clock keys=[]"},
      {"--seed 0",
       {"--seed", "0"},
       "help=0 version=0 mode=0 fullscreen=0 window=0x0 seed=0 keys=[]"},
      {"--seed at its largest",
       {"-s", "4294967295"},
       "help=0 version=0 mode=0 fullscreen=0 window=0x0 seed=4294967295 keys=[]"},
      {"--keys with a space and Esc",
       {"--keys", "1 \x1b"},
       "help=0 version=0 mode=0 fullscreen=0 window=0x0 seed=clock keys=[1 \\x1b]"},
      {"--keys empty", {"--keys="}, none},
      {"--keys may start with a dash",
       {"-k", "-+"},
       "help=0 version=0 mode=0 fullscreen=0 window=0x0 seed=clock keys=[-+]"},
      {"all together, after them --",
       {"-m", "3", "-f", "-w", "640x480", "-s", "7", "-k", "1 ", "--"},
       "help=0 version=0 mode=3 fullscreen=1 window=640x480 seed=7 keys=[1 ]"},
  };
  for (const Case& c : cases) {
    Options o;
    o.mode = 9;  // what the parse leaves must not depend on what was there
    const ParseResult r = parse(c.args, &o);
    EXPECT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_EQ(describe(o), c.want) << c.name;
  }
}

TEST(Options, BadArgumentsGetOneLineNamingOptionAndValue) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string error;  // without the closing "(try 'quorvane --help')"
  };
  const Case cases[] = {
      {"an unknown long option", {"--bogus"}, "unknown option '--bogus'"},
      {"an unknown long option with a value", {"--bogus=1"}, "unknown option '--bogus'"},
      {"an unknown short option", {"-x"}, "unknown option '-x'"},
      {"a case that does not match", {"--HELP"}, "unknown option '--HELP'"},
      {"a flag with letters after it", {"-fh"}, "unknown option '-fh'"},
      {"a word", {"help"}, "unexpected argument 'help'"},
      {"an empty argument", {""}, "unexpected argument ''"},
      {"a lone dash", {"-"}, "unexpected argument '-'"},
      {"an argument after --", {"--", "--help"}, "unexpected argument '--help'"},
      {"--help with more", {"--help", "extra"}, "unexpected argument 'extra'"},
      {"--version then --help", {"--version", "--help"}, "unexpected argument '--help'"},
      {"--help after an option", {"--mode", "3", "--help"}, "unexpected argument '--help'"},
      {"--mode 7",
       {"--mode", "7"},
       "invalid value '7' for --mode: ega, vga350, vga480, or 1, 2, 3"},
      {"-m with the value attached",
       {"-mEGA"},
       "invalid value 'EGA' for -m: ega, vga350, vga480, or 1, 2, 3"},
      {"--mode without its value", {"--mode"}, "option '--mode' needs a value"},
      {"-s without its value", {"-s"}, "option '-s' needs a value"},
      {"a flag given a value", {"--fullscreen=yes"}, "option '--fullscreen' takes no value"},
      {"--seed x",
       {"--seed", "x"},
       "invalid value 'x' for --seed: a whole number from 0 to 4294967295"},
      {"--seed negative",
       {"--seed", "-1"},
       "invalid value '-1' for --seed: a whole number from 0 to 4294967295"},
      {"--seed too large",
       {"--seed", "4294967296"},
       "invalid value '4294967296' for --seed: a whole number from 0 to 4294967295"},
      {"--seed with a sign",
       {"--seed=+5"},
       "invalid value '+5' for --seed: a whole number from 0 to 4294967295"},
      {"--seed with trailing text",
       {"--seed", "7s"},
       "invalid value '7s' for --seed: a whole number from 0 to 4294967295"},
      {"--window 0x0",
       {"--window", "0x0"},
       "invalid value '0x0' for --window: WIDTHxHEIGHT, each 1 to 8192"},
      {"--window without a height",
       {"--window", "800x"},
       "invalid value '800x' for --window: WIDTHxHEIGHT, each 1 to 8192"},
      {"--window without an x",
       {"--window", "800"},
       "invalid value '800' for --window: WIDTHxHEIGHT, each 1 to 8192"},
      {"--window too wide",
       {"--window", "8193x10"},
       "invalid value '8193x10' for --window: WIDTHxHEIGHT, each 1 to 8192"},
      {"--window with two x",
       {"--window", "8x8x8"},
       "invalid value '8x8x8' for --window: WIDTHxHEIGHT, each 1 to 8192"},
      {"--keys with a byte no key gives",
       {"--keys", "ab\xc3\xa9"},
       "invalid value 'ab\\xc3\\xa9' for --keys: no key gives '\\xc3'"},
      {"--keys with Delete",
       {"--keys", "\x7f"},
       "invalid value '\\x7f' for --keys: no key gives '\\x7f'"},
      {"--keys with Ctrl+\\",
       {"--keys", "\x1c"},
       "invalid value '\\x1c' for --keys: no key gives '\\x1c'"},
      {"an escape sequence is shown, not sent", {"--\x1b[2J"}, "unknown option '--\\x1b[2J'"},
      {"a 100 KB argument is cut at 200 characters",
       {"--" + std::string(100'000, 'x')},
       "unknown option '--" + std::string(198, 'x') + "...'"},
  };
  for (const Case& c : cases) {
    Options o;
    const ParseResult r = parse(c.args, &o);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.error, "quorvane: " + c.error + " (try 'quorvane --help')") << c.name;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << c.name;
  }
}

// The screensaver's options, as its daemon, its settings dialog and a user write them.
TEST(Options, ScreensaverOptionsSetTheirFields) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string want;
  };
  const auto saver = [](const Options& o) {
    return "saver=" + std::to_string(o.saver) + " window=" + std::to_string(o.window_id) +
           " clear=" + std::to_string(o.clear_every) + " draw=" + std::to_string(o.draw_mode) +
           " auto=" + std::to_string(o.automatic) + " mode=" + std::to_string(o.mode);
  };
  const Case cases[] = {
      {"no arguments: no screensaver", {}, "saver=0 window=0 clear=60 draw=0 auto=0 mode=0"},
      {"--root", {"--root"}, "saver=1 window=0 clear=60 draw=0 auto=0 mode=0"},
      {"-root, as older daemons write it",
       {"-root"},
       "saver=1 window=0 clear=60 draw=0 auto=0 mode=0"},
      {"--window-id in hex",
       {"--window-id", "0x4a00007"},
       "saver=1 window=77594631 clear=60 draw=0 auto=0 mode=0"},
      {"-window-id in decimal",
       {"-window-id", "4194312"},
       "saver=1 window=4194312 clear=60 draw=0 auto=0 mode=0"},
      {"-window-id=, attached",
       {"-window-id=0X10"},
       "saver=1 window=16 clear=60 draw=0 auto=0 mode=0"},
      {"--window-id at the largest X id",
       {"--window-id=0x1fffffff"},
       "saver=1 window=536870911 clear=60 draw=0 auto=0 mode=0"},
      {"--root and --window-id: the window",
       {"--root", "--window-id", "0x20"},
       "saver=1 window=32 clear=60 draw=0 auto=0 mode=0"},
      {"the settings dialog's options",
       {"--root", "--mode", "ega", "--clear-every", "600", "--draw-mode", "discs", "--auto"},
       "saver=1 window=0 clear=600 draw=4 auto=1 mode=1"},
      {"--clear-every 0: never",
       {"--root", "--clear-every=0"},
       "saver=1 window=0 clear=0 draw=0 auto=0 mode=0"},
      {"--draw-mode by number",
       {"--root", "--draw-mode", "5"},
       "saver=1 window=0 clear=60 draw=5 auto=0 mode=0"},
      {"--draw-mode changing",
       {"--root", "--draw-mode", "lines", "--draw-mode", "changing"},
       "saver=1 window=0 clear=60 draw=0 auto=0 mode=0"},
  };
  for (const Case& c : cases) {
    Options o;
    const ParseResult r = parse(c.args, &o);
    EXPECT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_EQ(saver(o), c.want) << c.name;
  }
}

TEST(Options, BadScreensaverOptionsGetOneLine) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string error;  // without the closing "(try 'quorvane --help')"
  };
  const std::string id_want = ": an X window id, in hex (0x...) or decimal";
  const Case cases[] = {
      {"--window-id 0", {"--window-id", "0"}, "invalid value '0' for --window-id" + id_want},
      {"--window-id past the 29 bits of an X id",
       {"--window-id", "0x20000000"},
       "invalid value '0x20000000' for --window-id" + id_want},
      {"--window-id far too large",
       {"--window-id", "99999999999999999999999"},
       "invalid value '99999999999999999999999' for --window-id" + id_want},
      {"--window-id negative",
       {"--window-id", "-5"},
       "invalid value '-5' for --window-id" + id_want},
      {"--window-id with a blank",
       {"--window-id", " 5"},
       "invalid value ' 5' for --window-id" + id_want},
      {"--window-id 0x alone",
       {"--window-id", "0x"},
       "invalid value '0x' for --window-id" + id_want},
      {"--window-id with trailing text",
       {"--window-id", "12ab"},
       "invalid value '12ab' for --window-id" + id_want},
      {"-window-id without its value", {"-window-id"}, "option '--window-id' needs a value"},
      {"--root given a value", {"--root=1"}, "option '--root' takes no value"},
      {"--clear-every past a day",
       {"--root", "--clear-every", "86401"},
       "invalid value '86401' for --clear-every: a number of seconds from 0 (never) to 86400"},
      {"--draw-mode 6",
       {"--root", "--draw-mode", "6"},
       "invalid value '6' for --draw-mode: changing, lines, circles, arcs, discs, ellipses, or 1 "
       "to 5"},
      {"--clear-every without screensaver mode",
       {"--clear-every", "5"},
       "option '--clear-every' is for screensaver mode (with --root or --window-id)"},
      {"--auto without screensaver mode",
       {"--auto"},
       "option '--auto' is for screensaver mode (with --root or --window-id)"},
      {"--fullscreen in screensaver mode",
       {"--root", "-f"},
       "option '--fullscreen' is for the program's own window, not for screensaver mode"},
      {"--window in screensaver mode",
       {"--window", "800x600", "--window-id", "7"},
       "option '--window' is for the program's own window, not for screensaver mode"},
  };
  for (const Case& c : cases) {
    Options o;
    const ParseResult r = parse(c.args, &o);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.error, "quorvane: " + c.error + " (try 'quorvane --help')") << c.name;
  }
}

// The speed slider and the frame rate box of the screensaver's settings dialog.
TEST(Options, SpeedAndFrameRate) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    double speed;  // negative: the line of the error
    bool fps;
    std::string error = "";
  };
  const std::string want = "a number from 0.1 to 10 (1 is the program's own pace)";
  const Case cases[] = {
      {"neither: the program's own pace, no frame rate", {"--root"}, 1.0, false},
      {"--speed 2", {"--root", "--speed", "2"}, 2.0, false},
      {"the slider's slowest", {"--root", "--speed=0.1"}, 0.1, false},
      {"the slider's fastest, as it writes it", {"--root", "--speed", "10.0"}, 10.0, false},
      {"decimals", {"--root", "--speed", "3.37"}, 3.37, false},
      {"--fps", {"--fps", "--root"}, 1.0, true},
      {"too slow", {"--root", "--speed", "0.09"}, -1, false, "invalid value '0.09' for --speed: "},
      {"too fast", {"--root", "--speed", "10.5"}, -1, false, "invalid value '10.5' for --speed: "},
      {"zero", {"--root", "--speed", "0"}, -1, false, "invalid value '0' for --speed: "},
      {"a sign", {"--root", "--speed", "+2"}, -1, false, "invalid value '+2' for --speed: "},
      {"an exponent", {"--root", "--speed", "1e0"}, -1, false, "invalid value '1e0' for --speed: "},
      {"not a number",
       {"--root", "--speed", "nan"},
       -1,
       false,
       "invalid value 'nan' for --speed: "},
      {"a decimal comma",
       {"--root", "--speed", "1,5"},
       -1,
       false,
       "invalid value '1,5' for --speed: "},
      {"empty", {"--root", "--speed="}, -1, false, "invalid value '' for --speed: "},
      {"--speed in the window",
       {"--speed", "2"},
       -1,
       false,
       "option '--speed' is for screensaver mode (with --root or --window-id)"},
      {"--fps in the window",
       {"--fps"},
       -1,
       false,
       "option '--fps' is for screensaver mode (with --root or --window-id)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options o;
    const ParseResult r = parse(c.args, &o);
    if (c.speed < 0) {
      EXPECT_FALSE(r.ok);
      const bool value_error = c.error.starts_with("invalid value");
      EXPECT_EQ(r.error,
                "quorvane: " + c.error + (value_error ? want : "") + " (try 'quorvane --help')");
      continue;
    }
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(o.speed, c.speed);
    EXPECT_EQ(o.show_fps, c.fps);
  }
}

// The daemon's XSCREENSAVER_WINDOW: the window to draw in, none (the root window), or no id.
TEST(Options, TheDaemonsWindowFromItsEnvironment) {
  unsigned long id = 99;
  std::string why;
  EXPECT_TRUE(desktop::saver_window_from_env(nullptr, &id, &why));
  EXPECT_EQ(id, 0UL) << "unset: the root window";
  EXPECT_TRUE(desktop::saver_window_from_env("", &id, &why));
  EXPECT_EQ(id, 0UL) << "empty: the root window";
  EXPECT_TRUE(desktop::saver_window_from_env("0x400008", &id, &why));
  EXPECT_EQ(id, 0x400008UL);
  EXPECT_FALSE(desktop::saver_window_from_env("window", &id, &why));
  EXPECT_EQ(why, "XSCREENSAVER_WINDOW does not hold a window id");
}

// --keys takes exactly the characters that some key, with some modifiers, gives in the window.
TEST(Options, KeysAreTheCharactersSomeKeyGives) {
  bool given[256] = {};
  for (int k = 0; k <= static_cast<int>(keys::Key::kEquals); ++k) {
    for (int m = 0; m < 16; ++m) {
      const keys::Modifiers mods{(m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0};
      const auto key = static_cast<keys::Key>(k);
      const keys::KeyResult r = keys::map_key_down(key, key, mods);
      if (r.action == keys::KeyAction::kKeystroke && (r.key & 0xff) != 0)
        given[r.key & 0xff] = true;
    }
  }
  std::string ascii;
  for (int ch = 1; ch < 128; ++ch) ascii += static_cast<char>(ch);
  std::vector<Keystroke> typed;
  keys::append_text(ascii, typed);
  for (const Keystroke t : typed) given[t & 0xff] = true;
  for (int ch = 0; ch < 256; ++ch) {
    EXPECT_EQ(desktop::key_gives(static_cast<unsigned char>(ch)), given[ch]) << "character " << ch;
  }
}

}  // namespace
}  // namespace qv::test
