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

// The vector holds pointers into the strings of args, this function's own copy, so they are good
// for the call and no longer. The loop takes each string by reference because a pointer into a
// loop copy would dangle. No null pointer closes argv, so the parser has to go by the count.
ParseResult parse(std::vector<std::string> args, Options* out) {
  std::vector<const char*> argv{"quorvane"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parse_options(static_cast<int>(argv.size()), argv.data(), out);
}

// The fields of Options, compared as one line so that a failure shows them all.
std::string describe(const Options& o) {
  // Flags print as 0 or 1, and a seed that was not given prints as "clock", so that --seed 0 can
  // be told from no seed. The timed keys, the screensaver fields and the recording fields are not
  // in this line; the tests for those options compare them separately.
  return "help=" + std::to_string(o.help) + " version=" + std::to_string(o.version) +
         " mode=" + std::to_string(o.mode) + " fullscreen=" + std::to_string(o.fullscreen) +
         " window=" + std::to_string(o.window_width) + "x" + std::to_string(o.window_height) +
         " seed=" + (o.seeded ? std::to_string(o.seed) : "clock") + " keys=[" +
         desktop::shown(o.keys) + "]";
}

// Each case compares the whole line, not just the field its option is about, so an option that
// also disturbed a neighbouring field would fail here.
TEST(Options, EachOptionSetsItsField) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string want;
  };
  // This is the line for an untouched command line. --keys= must give the same one, as an empty
  // key list cannot be told from a list that was not given. A window of 0x0 means that no size was
  // asked for, which is why 0x0 is refused as a value.
  const std::string none = "help=0 version=0 mode=0 fullscreen=0 window=0x0 seed=clock keys=[]";
  // A value may follow its option as the next argument, after an equals sign, or directly after a
  // short letter as in -m1. It is taken even if it starts with a dash, so -k -+ gives the keys -+.
  // A closing -- with nothing behind it is accepted.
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
    // A new Options for each case keeps one case's settings from reaching the next.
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
  // The message repeats the option as it was typed, -m or --mode, but without an attached value:
  // --bogus=1 is reported as --bogus. Limits are tried just past their end, such as 8193 for a
  // width, 604800.5 for seconds (a week is 604800) and 256 for a scan code. In the longest case
  // the two dashes and 198 letters make the 200 characters that are kept, and the three dots come
  // on top.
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
      {"--at without its keys",
       {"--at", "5"},
       "invalid value '5' for --at: SECONDS:KEYS or SECONDS#CODE, e.g. 12.5:q"},
      {"--at with no seconds",
       {"--at", ":q"},
       "invalid value ':q' for --at: seconds from 0 to 604800 before the ':', e.g. 12.5:q"},
      {"--at negative",
       {"--at", "-1:q"},
       "invalid value '-1:q' for --at: seconds from 0 to 604800 before the ':', e.g. 12.5:q"},
      {"--at not a number",
       {"--at=soon:q"},
       "invalid value 'soon:q' for --at: seconds from 0 to 604800 before the ':', e.g. 12.5:q"},
      {"--at NaN",
       {"--at", "nan:q"},
       "invalid value 'nan:q' for --at: seconds from 0 to 604800 before the ':', e.g. 12.5:q"},
      {"--at infinity",
       {"--at", "inf:q"},
       "invalid value 'inf:q' for --at: seconds from 0 to 604800 before the ':', e.g. 12.5:q"},
      {"--at with an exponent",
       {"--at", "1e3:q"},
       "invalid value '1e3:q' for --at: seconds from 0 to 604800 before the ':', e.g. 12.5:q"},
      {"--at beyond a week",
       {"--at", "604800.5:q"},
       "invalid value '604800.5:q' for --at: seconds from 0 to 604800 before the ':', e.g. "
       "12.5:q"},
      {"--at absurdly large",
       {"--at", "1" + std::string(40, '0') + ":q"},
       "invalid value '1" + std::string(40, '0') +
           ":q' for --at: seconds from 0 to 604800 before the ':', e.g. 12.5:q"},
      {"--at with no key",
       {"--at", "5:"},
       "invalid value '5:' for --at: at least one key after the ':'"},
      {"--at with a byte no key gives",
       {"--at", "5:a\x7f"},
       "invalid value '5:a\\x7f' for --at: no key gives '\\x7f'"},
      {"--at with scan code 0",
       {"--at", "5#0"},
       "invalid value '5#0' for --at: a key's scan code from 1 to 255 after the '#'"},
      {"--at with scan code 256",
       {"--at", "5#256"},
       "invalid value '5#256' for --at: a key's scan code from 1 to 255 after the '#'"},
      {"--at with a letter for the code",
       {"--at", "5#H"},
       "invalid value '5#H' for --at: a key's scan code from 1 to 255 after the '#'"},
      {"--at without its value", {"--at"}, "option '--at' needs a value"},
      {"an escape sequence is shown, not sent", {"--\x1b[2J"}, "unknown option '--\\x1b[2J'"},
      {"a 100 KB argument is cut at 200 characters",
       {"--" + std::string(100'000, 'x')},
       "unknown option '--" + std::string(198, 'x') + "...'"},
  };
  for (const Case& c : cases) {
    Options o;
    const ParseResult r = parse(c.args, &o);
    EXPECT_FALSE(r.ok) << c.name;
    // The program's name in front and the hint at the end are the same for every refusal, so the
    // table holds just the part between them.
    EXPECT_EQ(r.error, "quorvane: " + c.error + " (try 'quorvane --help')") << c.name;
    // The message is meant for one line of a terminal, so it must hold no line break.
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << c.name;
  }
}

// --at as often as given, in the order given: the moments are sorted when they are typed.
TEST(Options, AtGivesKeysForMoments) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string want;
  };
  // Writes the timed keys in list order, as moment=keys groups with a space after each group. The
  // last group gets its space in the return statement, so one key at 5 s reads "5=q " with the
  // space, while an empty list stays an empty string.
  const auto moments = [](const Options& o) {
    std::string out;
    for (std::size_t i = 0; i < o.at.size(); ++i) {
      const given_keys::TimedKey& t = o.at[i];
      // A new group begins where the moment differs from that of the key before. The space goes in
      // only from the second group on, and the moment itself is also written for the very first
      // key. Both conditions test i before they look at index i - 1.
      if (i > 0 && o.at[i - 1].after_ns != t.after_ns) out += " ";
      if (i == 0 || o.at[i - 1].after_ns != t.after_ns) {
        out += given_keys::seconds_text(t.after_ns) + "=";
      }
      // A low byte other than 0 is a character and is shown as one; otherwise the code from the
      // higher bits is written in brackets, as <72> for 3#72.
      out += (t.key & 0xFF) != 0 ? desktop::shown(std::string(1, static_cast<char>(t.key)))
                                 : "<" + std::to_string(t.key >> 8) + ">";
    }
    return out.empty() ? out : out + " ";
  };
  // Only the first colon divides seconds from keys. In "0.25: :" followed by Esc, the keys are a
  // space, a colon and Esc, which gives "0.25= :\x1b ". Both ends of the range, 0 and 604800, are
  // accepted.
  const Case cases[] = {
      {"none", {}, ""},
      {"one", {"--at", "5:q"}, "5=q "},
      {"the value attached", {"--at=12.5:ab"}, "12.5=ab "},
      {"out of order, as given", {"--at", "12.5:a", "--at", "5:q"}, "12.5=a 5=q "},
      {"keys with a space, a colon and Esc", {"--at", "0.25: :\x1b"}, "0.25= :\\x1b "},
      {"an extended key by its code", {"--at", "3#72"}, "3=<72> "},
      {"at the opening and at the latest", {"--at", "0:1", "--at", "604800:2"}, "0=1 604800=2 "},
  };
  for (const Case& c : cases) {
    Options o;
    const ParseResult r = parse(c.args, &o);
    EXPECT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_EQ(moments(o), c.want) << c.name;
  }
}

// The screensaver's options, as its daemon, its settings dialog and a user write them.
TEST(Options, ScreensaverOptionsSetTheirFields) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string want;
  };
  // The window id is printed in decimal whatever form it was typed in, so the hex cases below
  // expect the converted number.
  const auto saver = [](const Options& o) {
    return "saver=" + std::to_string(o.saver) + " window=" + std::to_string(o.window_id) +
           " clear=" + std::to_string(o.clear_every) + " draw=" + std::to_string(o.draw_mode) +
           " auto=" + std::to_string(o.automatic) + " mode=" + std::to_string(o.mode);
  };
  // --root and --window-id each turn the screensaver on, and with both given the window id is
  // kept. 0x4a00007 is 77594631 in decimal, and 0x1fffffff, which is 536870911, is the largest id
  // accepted. The names for --draw-mode count from changing as 0, so discs is 4 and ellipses is 5;
  // a later --draw-mode replaces an earlier one. Without --clear-every the value is 60.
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
  // The end shared by all messages about a bad id; each case puts the refused value and the
  // option's name before it.
  const std::string id_want = ": an X window id, in hex (0x...) or decimal";
  // 0x20000000 is the first number that needs a 30th bit. A sign and a leading blank are refused
  // too, although strtoul would accept both. The spelling -window-id is reported as --window-id,
  // unlike short options, which are named as typed. --window is refused even when it comes before
  // --window-id, so options that exclude each other can be judged only after the whole command
  // line has been read.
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

// Flashing reduced, from the command line in either mode, or from the environment.
TEST(Options, FlashingReducedFromTheOptionOrTheEnvironment) {
  // The first element spells out its type so that the list's element type can be deduced; the
  // braces after it are then converted to the same type. The three command lines are the option
  // alone, in screensaver mode and in window mode, with other options around it.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--reduce-flashing"},
                                               {"--root", "--reduce-flashing", "--auto"},
                                               {"-m", "3", "--reduce-flashing", "-f"}}) {
    Options o;
    const ParseResult r = parse(args, &o);
    EXPECT_TRUE(r.ok) << args[0] << ": " << r.error;
    EXPECT_TRUE(o.reduce_flashing) << args[0];
  }
  // A fresh Options shows the default after an ordinary parse. The call after it reuses the
  // object, which does no harm because only the error text is looked at.
  Options o;
  EXPECT_TRUE(parse({"--mode", "3"}, &o).ok);
  EXPECT_FALSE(o.reduce_flashing) << "off unless asked for";
  EXPECT_EQ(parse({"--reduce-flashing=1"}, &o).error,
            "quorvane: option '--reduce-flashing' takes no value (try 'quorvane --help')");

  struct Case {
    const char* value;  // null: not set
    bool reduced;
    std::string warning;
  };
  // Not set, empty, and the words for no leave flashing alone without a warning. A value that is
  // not understood reduces flashing all the same and says so: a mistyped setting errs on the side
  // of less flashing. "No" and "TRUE" show that capitals are accepted, and the last case that
  // control bytes are made visible in the warning.
  const Case cases[] = {
      {nullptr, false, ""},
      {"", false, ""},
      {"0", false, ""},
      {"off", false, ""},
      {"No", false, ""},
      {"1", true, ""},
      {"yes", true, ""},
      {"TRUE", true, ""},
      {"maybe", true,
       "quorvane: QUORVANE_REDUCE_FLASHING='maybe' is neither 1 nor 0: flashing is reduced"},
      {"2", true, "quorvane: QUORVANE_REDUCE_FLASHING='2' is neither 1 nor 0: flashing is reduced"},
      {"1\x1b[2J", true,
       "quorvane: QUORVANE_REDUCE_FLASHING='1\\x1b[2J' is neither 1 nor 0: flashing is reduced"},
  };
  for (const Case& c : cases) {
    // A null value must not reach the string constructor, so it is named in words instead.
    SCOPED_TRACE(c.value ? std::string("value '") + c.value + "'" : "not set");
    // The text put in beforehand shows that the function clears the warning itself when it has
    // nothing to say: the cases that expect an empty string would otherwise find "left over".
    std::string warning = "left over";
    EXPECT_EQ(desktop::reduce_flashing_from_env(c.value, &warning), c.reduced);
    EXPECT_EQ(warning, c.warning);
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
  // This end belongs to the messages about a bad number only. The table leaves it out, and the
  // loop adds it where it is due.
  const std::string want = "a number from 0.1 to 10 (1 is the program's own pace)";
  // The ends 0.1 and 10 are accepted, while 0.09 and 10.5 fall just outside. Signs, exponents, nan
  // and a decimal comma are refused as well, so a speed is plain digits with at most a decimal
  // point. The last two cases have good options but lack the screensaver mode that they need.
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
    // No valid speed is negative, so -1 can mark the cases that must fail. They end at the
    // continue, as the fields are not checked after a refused command line.
    if (c.speed < 0) {
      EXPECT_FALSE(r.ok);
      // Only a refused number is followed by the description of what is wanted. The messages about
      // a missing screensaver mode are already complete in the table.
      const bool value_error = c.error.starts_with("invalid value");
      EXPECT_EQ(r.error,
                "quorvane: " + c.error + (value_error ? want : "") + " (try 'quorvane --help')");
      continue;
    }
    EXPECT_TRUE(r.ok) << r.error;
    // The comparison is exact, so the parser must arrive at the same double that the compiler
    // makes of the literal, for 0.1 and 3.37 too.
    EXPECT_EQ(o.speed, c.speed);
    EXPECT_EQ(o.show_fps, c.fps);
  }
}

// The recording's options: the file, the seconds (decimals to a thousandth), the scale.
TEST(Options, RecordingOptionsSetTheirFields) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    double duration;
    int scale;
  };
  // Without their options the duration is 30 seconds and the scale 1. The extension decides the
  // file type in capitals too, as a.PNG shows, and a duration of 0 is accepted with it. --duration
  // may come before --record, so whether it suits the file can be known only once both have been
  // read.
  const Case cases[] = {
      {"the defaults", {"--record", "a.mp4"}, 30, 1},
      {"whole seconds", {"--record", "a.gif", "--duration", "86400"}, 86400, 1},
      {"a fraction", {"--duration=2.5", "--record", "a.mkv"}, 2.5, 1},
      {"a thousandth", {"--record", "a.webm", "--duration", "0.001"}, 0.001, 1},
      {"0 for a picture", {"--record", "a.PNG", "--duration", "0"}, 0, 1},
      {"scale 4", {"--record", "a.apng", "--record-scale", "4"}, 30, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options o;
    const ParseResult r = parse(c.args, &o);
    // A failure here ends the whole test, not just this case, so the later cases are not run.
    ASSERT_TRUE(r.ok) << r.error;
    // The expected file name is taken from the arguments themselves: it is the second one when
    // --record comes first, and the third in the case that starts with --duration=2.5. A new case
    // must keep to one of these two layouts.
    EXPECT_EQ(o.record, c.args[c.args[0] == "--record" ? 1 : 2]);
    EXPECT_DOUBLE_EQ(o.duration, c.duration);
    EXPECT_EQ(o.record_scale, c.scale);
  }
}

TEST(Options, BadRecordingOptionsGetOneLine) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string error;  // without the closing "(try 'quorvane --help')"
  };
  // The end shared by the messages about a value that is no duration at all. The refusal of 0 for
  // a video has its own wording, because 0 is a valid number there and only the file type rules it
  // out.
  const std::string seconds = ": seconds from 0 to 86400, e.g. 30 or 2.5";
  // A name needs something before its extension, so dir/.gif counts as an unknown type. 86400.5 is
  // half a second past a day, and 1.0001 has one decimal more than the three allowed. The
  // remaining cases are good values in a combination that makes no sense, and they are refused
  // whichever option comes first.
  const Case cases[] = {
      {"an unknown extension",
       {"--record", "a.avi"},
       "cannot record 'a.avi': unknown file type (use .mp4, .webm, .mkv, .gif, .apng, .png)"},
      {"only an extension",
       {"--record", "dir/.gif"},
       "cannot record 'dir/.gif': unknown file "
       "type (use .mp4, .webm, .mkv, .gif, .apng, "
       ".png)"},
      {"an empty name", {"--record="}, "invalid value '' for --record: a file name"},
      {"duration 0 for a video",
       {"--record", "a.mp4", "--duration", "0"},
       "invalid value '0' for --duration: a recording lasts more than 0 seconds (0 only for a "
       ".png picture)"},
      {"a negative duration",
       {"--record", "a.mp4", "--duration", "-1"},
       "invalid value '-1' for --duration" + seconds},
      {"past a day",
       {"--record", "a.mp4", "--duration", "86400.5"},
       "invalid value '86400.5' for --duration" + seconds},
      {"four decimals",
       {"--record", "a.mp4", "--duration", "1.0001"},
       "invalid value '1.0001' for --duration" + seconds},
      {"a point alone",
       {"--record", "a.mp4", "--duration", "."},
       "invalid value '.' for --duration" + seconds},
      {"not a number",
       {"--record", "a.mp4", "--duration", "1e3"},
       "invalid value '1e3' for --duration" + seconds},
      {"scale 0",
       {"--record", "a.gif", "--record-scale", "0"},
       "invalid value '0' for --record-scale: a whole number from 1 to 4"},
      {"duration without a recording",
       {"--duration", "5"},
       "option '--duration' is for recording (with --record)"},
      {"scale without a recording",
       {"--record-scale", "2"},
       "option '--record-scale' is for recording (with --record)"},
      {"with --root",
       {"--record", "a.mp4", "--root"},
       "option '--record' does not go with screensaver mode"},
      {"with --window-id",
       {"--window-id", "7", "--record", "a.mp4"},
       "option '--record' does not go with screensaver mode"},
      {"with --window",
       {"--record", "a.mp4", "--window", "800x600"},
       "option '--window' is for the program's own window, not for recording"},
  };
  for (const Case& c : cases) {
    Options o;
    const ParseResult r = parse(c.args, &o);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.error, "quorvane: " + c.error + " (try 'quorvane --help')") << c.name;
  }
}

// A window id as the daemon, xwininfo and users write it: hex after 0x (or 0X), else decimal,
// a leading zero included (never octal: 010 is ten, and 08 is eight), on the command line and
// in the daemon's variable alike.
TEST(Options, AWindowIdIsHexAfter0xElseDecimal) {
  struct Case {
    const char* text;
    unsigned long id;  // 0: no window id
  };
  // Only a prefix of exactly 0x or 0X switches to hex, so 00x10, x10 and 0b101 are no ids. Leading
  // zeros do not count towards the size: 0536870911 is the largest 29-bit number and is accepted,
  // while the next one is refused.
  const Case cases[] = {
      {"0x4a00007", 0x4a00007},
      {"0XA1", 0xa1},
      {"0x0010", 0x10},
      {"4194312", 4194312},
      {"010", 10},
      {"08", 8},
      {"0400008", 400008},
      {"00000019", 19},
      {"0536870911", 536870911},
      {"0536870912", 0},
      {"0x1fffffff", 0x1fffffff},
      {"00x10", 0},
      {"0b101", 0},
      {"x10", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    // No case expects 77, so a parse that reports success without storing an id would be noticed.
    // A refusal is turned into 0, which is the table's mark for no window id.
    unsigned long id = 77;
    EXPECT_EQ(desktop::parse_window_id(c.text, &id) ? id : 0, c.id);

    Options o;
    // The same text now goes through the command line, which has to agree with the direct call.
    // The empty text is included: as an option's value it is refused, although in the environment
    // it is valid.
    const ParseResult r = parse({"--window-id", c.text}, &o);
    EXPECT_EQ(r.ok ? o.window_id : 0, c.id) << "from --window-id: " << r.error;

    if (c.text[0] == '\0') continue;  // an empty variable is the root window
    std::string why;
    // The id is set back to 77 because the direct parse above may have left the right answer in
    // it, which would hide a call that stores nothing.
    id = 77;
    EXPECT_EQ(desktop::saver_window_from_env(c.text, &id, &why) ? id : 0, c.id)
        << "from XSCREENSAVER_WINDOW";
  }
}

// The daemon's XSCREENSAVER_WINDOW: the window to draw in, none (the root window), or no id.
TEST(Options, TheDaemonsWindowFromItsEnvironment) {
  // Starting from 99 makes the first check meaningful: the function itself has to store 0 for an
  // unset variable. Both ways of naming no window return true, so the caller tells the root window
  // from an error by the result, not by the id.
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
  // One mark for each byte value, all false at first. The expected set is gathered from the two
  // sources of keystrokes, key presses and typed text, and not from a list written here, so the
  // option's check has to follow whenever the key mapping changes.
  bool given[256] = {};
  // The loop stops at kEquals, so a key placed after it in the enumeration would not be tried.
  for (int k = 0; k <= static_cast<int>(keys::Key::kEquals); ++k) {
    // The four low bits of m stand for the four modifier flags, so 0 to 15 runs through all their
    // combinations.
    for (int m = 0; m < 16; ++m) {
      const keys::Modifiers mods{(m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0};
      const auto key = static_cast<keys::Key>(k);
      const keys::KeyResult r = keys::map_key_down(key, key, mods);
      // Results that are no keystroke are passed over, and so are extended keys, whose low byte is
      // 0 and which have no character that --keys could hold.
      if (r.action == keys::KeyAction::kKeystroke && (r.key & 0xff) != 0)
        given[r.key & 0xff] = true;
    }
  }
  std::string ascii;
  // Typed text is tried with each ASCII character from 1 to 127. Characters that append_text does
  // not turn into keystrokes leave no mark here.
  for (int ch = 1; ch < 128; ++ch) ascii += static_cast<char>(ch);
  std::vector<Keystroke> typed;
  keys::append_text(ascii, typed);
  for (const Keystroke t : typed) given[t & 0xff] = true;
  // The check runs both ways over all 256 values: a character that some key gives must be
  // accepted, and one that no key gives must be refused, as \x7f, \x1c and \xc3 are in the table
  // of bad arguments. Values above 127 can have been marked by the key presses only.
  for (int ch = 0; ch < 256; ++ch) {
    EXPECT_EQ(desktop::key_gives(static_cast<unsigned char>(ch)), given[ch]) << "character " << ch;
  }
}

}  // namespace
}  // namespace qv::test
