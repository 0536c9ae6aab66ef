// Window ids as the screensaver's command line and its daemon's environment write them.

#include "platform/desktop/window_id.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace qv::desktop {
namespace {

// The X protocol keeps the top three bits of a resource id zero.
constexpr unsigned long kLargestId = 0x1FFFFFFFUL;

}  // namespace

bool parse_window_id(const char* text, unsigned long* id) {
  if (text == nullptr) return false;
  // strtoul would take leading blanks and a sign; an id has neither.
  if (std::isxdigit(static_cast<unsigned char>(text[0])) == 0) return false;
  const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex && std::isxdigit(static_cast<unsigned char>(text[2])) == 0) return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, hex ? 16 : 10);
  if (errno != 0 || end == text || *end != '\0' || value == 0 || value > kLargestId) {
    return false;
  }
  *id = value;
  return true;
}

bool saver_window_from_env(const char* env_value, unsigned long* id, std::string* why) {
  if (env_value == nullptr || env_value[0] == '\0') {
    *id = 0;
    return true;
  }
  if (parse_window_id(env_value, id)) return true;
  *why = "XSCREENSAVER_WINDOW does not hold a window id";
  return false;
}

}  // namespace qv::desktop
