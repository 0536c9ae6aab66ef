// The window build's command line: what each option sets, and the one line a bad one gets.

#include "platform/sdl/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/pc_keys.h"

namespace qv::test {
namespace {

using sdl::Options;
using sdl::parse_options;
using sdl::ParseResult;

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
         " seed=" + (o.seeded ? std::to_string(o.seed) : "clock") + " keys=[" + sdl::shown(o.keys) +
         "]";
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
  };
  for (const Case& c : cases) {
    Options o;
    const ParseResult r = parse(c.args, &o);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.error, "quorvane: " + c.error + " (try 'quorvane --help')") << c.name;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << c.name;
  }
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
    EXPECT_EQ(sdl::key_gives(static_cast<unsigned char>(ch)), given[ch]) << "character " << ch;
  }
}

}  // namespace
}  // namespace qv::test
