// settings_file.h: the settings that stay from run to run: a small file of `key = value` lines
// whose keys are the long options' names (options.h), read before the command line, which
// overrides it. It is $XDG_CONFIG_HOME/quorvane/quorvane.conf, else
// ~/.config/quorvane/quorvane.conf; --config FILE names another and --config none reads none. A
// line that cannot be taken is reported, naming the file and the line, and the run goes on
// without it. Pure code but for the reading: the unit tests check it. Platform-internal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/options.h"

namespace qv::desktop {

// The usual settings file, from the values of XDG_CONFIG_HOME and HOME (either may be null):
// empty where there is none. Only an absolute XDG_CONFIG_HOME counts, as the XDG rules say.
std::string settings_file_path(const char* xdg_config_home, const char* home);

// The largest settings file read; a larger one is not read at all.
constexpr std::size_t kLargestSettingsFile = 64 * 1024;
// The most lines reported of one file; the rest are counted in one more line.
constexpr int kMostReported = 10;

// Takes the settings of a file's text into `out`. Blank lines and lines whose first character
// other than blanks is # are passed over; a value may be put in double quotes, to keep blanks
// at its ends. Each line that cannot be taken adds one message "quorvane: NAME:LINE: ..." (the
// file's name escaped) to `messages`, and leaves `out` as it was.
void read_settings(std::string_view text, const std::string& name, Options* out,
                   std::vector<std::string>* messages);

enum class SettingsFile {
  kRead,     // read, its faults (if any) in the messages
  kMissing,  // there is no such file
  kUnread,   // there is one, but it cannot be read: the message says why
};

// Reads the settings file at `path` into `out` (read_settings).
SettingsFile load_settings_file(const std::string& path, Options* out,
                                std::vector<std::string>* messages);

}  // namespace qv::desktop
