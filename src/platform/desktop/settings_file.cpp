// The settings file (settings_file.h).

#include "platform/desktop/settings_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/shown.h"

namespace qv::desktop {
namespace {

constexpr const char* kBlanks = " \t";

// The result is a view into the caller's storage, so it lives no longer than that text does.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  // Text of blanks alone stops here: substr from npos would throw.
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

std::string fault(const std::string& name, int line, const std::string& what) {
  return "quorvane: " + shown(name) + ":" + std::to_string(line) + ": " + what +
         "; the line is left out";
}

}  // namespace

std::string settings_file_path(const char* xdg_config_home, const char* home) {
  // A null, empty or relative XDG_CONFIG_HOME falls through to HOME.
  if (xdg_config_home != nullptr && xdg_config_home[0] == '/') {
    return std::string(xdg_config_home) + "/quorvane/quorvane.conf";
  }
  if (home != nullptr && home[0] != '\0')
    return std::string(home) + "/.config/quorvane/quorvane.conf";
  return "";
}

void read_settings(std::string_view text, const std::string& name, Options* out,
                   std::vector<std::string>* messages) {
  // A byte-order mark some editors put first.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int number = 0;
  int faults = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline. Then end is npos, and end + 1 would wrap to 0, remove
    // nothing and loop for ever; so the whole rest is taken off.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Taken off before trimming, since kBlanks has no carriage return and blanks before it would
    // otherwise stay.
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    std::string what;
    // The first '=' divides the line, so a value may hold more of them: "a = b=c" gives key "a"
    // and value "b=c".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      what = "'" + shown(line) + "' is no setting: want KEY = VALUE";
    } else {
      const std::string_view key = trimmed(line.substr(0, eq));
      std::string_view value = trimmed(line.substr(eq + 1));
      // At least two characters, so that a lone quote is not taken as both the opening and the
      // closing one.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      if (key.empty()) {
        what = "'" + shown(line) + "' names no setting before its '='";
      } else {
        apply_setting(key, value, out, &what);
      }
    }
    // An empty `what` is the mark of a line that was taken.
    if (what.empty()) continue;
    // Counting goes on past the limit: 13 faults give ten messages, then one telling of 3 more.
    if (++faults <= kMostReported) messages->push_back(fault(name, number, what));
  }
  if (faults > kMostReported) {
    messages->push_back("quorvane: " + shown(name) + ": " + std::to_string(faults - kMostReported) +
                        " more lines that cannot be taken are left out");
  }
}

SettingsFile load_settings_file(const std::string& path, Options* out,
                                std::vector<std::string>* messages) {
  namespace fs = std::filesystem;
  const std::string head = "quorvane: cannot read the settings file " + shown(path) + ": ";
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // Asked before `error`, which may be set for a missing file too; having no settings file is no
  // fault and adds no message.
  if (status.type() == fs::file_type::not_found) return SettingsFile::kMissing;
  if (error) {
    messages->push_back(head + error.message());
    return SettingsFile::kUnread;
  }
  // Not a pipe, a terminal or a device, whose reading might never end.
  if (status.type() != fs::file_type::regular) {
    messages->push_back(head + "it is not a file");
    return SettingsFile::kUnread;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    messages->push_back(head + std::strerror(errno != 0 ? errno : EIO));
    return SettingsFile::kUnread;
  }
  // One byte over the limit, so that a file of exactly 65536 bytes passes and a larger one shows
  // itself without being read to its end.
  std::string text(kLargestSettingsFile + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets eof and fail as a matter of course; only bad tells of a
  // read that went wrong.
  if (in.bad()) {
    messages->push_back(head + std::strerror(errno != 0 ? errno : EIO));
    return SettingsFile::kUnread;
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kLargestSettingsFile) {
    messages->push_back(head + "it is larger than 64 KiB");
    return SettingsFile::kUnread;
  }
  read_settings(text, path, out, messages);
  // Lines left out do not change this: their messages alone tell of them.
  return SettingsFile::kRead;
}

}  // namespace qv::desktop
