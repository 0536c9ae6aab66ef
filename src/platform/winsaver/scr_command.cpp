// The screensaver's command line as Windows writes it.

#include "platform/winsaver/scr_command.h"

#include <charconv>
#include <string_view>

namespace qv::winsaver {
namespace {

// A window's number: decimal digits, as Windows writes it, not 0.
bool window_number(std::string_view text, uintptr_t* out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  // from_chars takes no leading space, plus sign or 0x, and stop must reach the end: "12x" parses
  // 12, stops at x and is refused. By then *out already holds 12, so a false result does not mean
  // that *out is untouched.
  const auto [stop, error] = std::from_chars(text.data(), end, *out);
  return error == std::errc{} && stop == end && *out != 0;
}

}  // namespace

ScrCommand parse_scr_command(int argc, const char* const* argv, std::string* why) {
  ScrCommand c;
  // The defaults stand here: kSettings with window 0.
  if (argc < 2) return c;
  const std::string_view arg = argv[1];
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) {
    c.kind = ScrCommand::Kind::kNone;
    *why = "unexpected argument '" + std::string(arg) + "'";
    return c;
  }
  // Setting bit 0x20 turns 'S' (0x53) into 's' (0x73).
  const char letter = static_cast<char>(arg[1] | 0x20);  // either case
  std::string_view number;
  // "/c:1234" gives "1234" from index 3 on. A longer word such as "/screen" is refused, since its
  // third character is no separator. The next argument is looked at only when the letter stands
  // alone.
  if (arg.size() > 2) {
    if (arg[2] != ':' && arg[2] != ' ') {
      c.kind = ScrCommand::Kind::kNone;
      *why = "unknown option '" + std::string(arg) + "'";
      return c;
    }
    number = arg.substr(3);
  } else if (argc > 2) {
    number = argv[2];
  }
  switch (letter) {
    case 's':
      c.kind = ScrCommand::Kind::kScreen;
      return c;
    case 'c':
      c.kind = ScrCommand::Kind::kSettings;
      // A bad number does not stop the settings from being shown. The reset is needed because
      // window_number may have stored the leading digits.
      if (!number.empty() && !window_number(number, &c.window)) c.window = 0;
      return c;
    case 'p':
      if (window_number(number, &c.window)) {
        c.kind = ScrCommand::Kind::kPreview;
      } else {
        c.kind = ScrCommand::Kind::kNone;
        *why = "/p needs the number of the window to draw in";
      }
      return c;
    case 'a':
      c.kind = ScrCommand::Kind::kNone;
      *why = "Quorvane asks for no password";
      return c;
    default:
      c.kind = ScrCommand::Kind::kNone;
      *why = "unknown option '" + std::string(arg) + "'";
      return c;
  }
}

}  // namespace qv::winsaver
