// The settings file: where it is, what its lines set, the one message of each line it cannot
// take (the run goes on without it), and the command line over it.

#include "platform/desktop/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using desktop::Options;

// The fields a settings file may set, compared as one line so that a failure shows them all.
std::string describe(const Options& o) {
  // The seed prints as "clock" unless seeded is set, so an explicit seed of 0 still differs from
  // no seed. Settings absent from this string, such as speed and reduce-flashing, are not checked
  // by comparing it.
  return "mode=" + std::to_string(o.mode) + " fullscreen=" + std::to_string(o.fullscreen) +
         " window=" + std::to_string(o.window_width) + "x" + std::to_string(o.window_height) +
         " seed=" + (o.seeded ? std::to_string(o.seed) : "clock") + " keys=[" +
         desktop::shown(o.keys) + "] pictures=[" + o.pictures_folder +
         "] clear=" + std::to_string(o.clear_every) + " draw=" + std::to_string(o.draw_mode) +
         " auto=" + std::to_string(o.automatic) + " fps=" + std::to_string(o.show_fps);
}

// Must match describe() of an untouched Options to the letter. A field added to describe() has to
// be added here and to the expected strings written out in the tables below.
const std::string kDefaults =
    "mode=0 fullscreen=0 window=0x0 seed=clock keys=[] pictures=[] clear=60 draw=0 auto=0 fps=0";

// Both variables' values are passed in as arguments, so the test never touches the process
// environment; nullptr stands for a variable that is not set. An empty result means there is no
// place for a file.
TEST(SettingsFile, ItsPlace) {
  struct Case {
    const char* name;
    const char* xdg;
    const char* home;
    std::string want;
  };
  const Case cases[] = {
      {"XDG_CONFIG_HOME", "/conf", "/home/u", "/conf/quorvane/quorvane.conf"},
      {"unset: the home folder's .config", nullptr, "/home/u",
       "/home/u/.config/quorvane/quorvane.conf"},
      {"empty is unset", "", "/home/u", "/home/u/.config/quorvane/quorvane.conf"},
      {"relative is unset, as the XDG rules say", "conf", "/home/u",
       "/home/u/.config/quorvane/quorvane.conf"},
      {"no home either: none", nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(desktop::settings_file_path(c.xdg, c.home), c.want) << c.name;
  }
}

// Each text is read into fresh Options, and the whole described state is compared, so a line that
// sets its own field and disturbs another described one fails too.
TEST(SettingsFile, EachLineSetsWhatItsOptionSets) {
  struct Case {
    const char* name;
    std::string text;
    std::string want;
  };
  // Names are expected as their numbers: ega is 1, vga350 is 2, circles is draw mode 2. In the
  // byte-order mark case the literal works because the m after \xBF is no hex digit; a key
  // starting with a to f there would be swallowed by the escape, and the literal would have to be
  // split.
  const Case cases[] = {
      {"empty", "", kDefaults},
      {"the display mode and full screen", "mode = ega\nfullscreen = true\n",
       "mode=1 fullscreen=1 window=0x0 seed=clock keys=[] pictures=[] clear=60 draw=0 auto=0 "
       "fps=0"},
      {"comments, blank lines, blanks and tabs, a last line without its newline",
       "# my settings\n\n   # indented comment\n\twindow\t=\t800x600  \nseed=7",
       "mode=0 fullscreen=0 window=800x600 seed=7 keys=[] pictures=[] clear=60 draw=0 auto=0 "
       "fps=0"},
      {"Windows line ends and a byte-order mark",
       "\xEF\xBB\xBFmode = vga350\r\nfullscreen = yes\r\n",
       "mode=2 fullscreen=1 window=0x0 seed=clock keys=[] pictures=[] clear=60 draw=0 auto=0 "
       "fps=0"},
      {"a value in quotes keeps its blanks, and may hold = and #",
       "keys = \"1 \"\npictures-folder = \"/home/u/a=b #c\"\n",
       "mode=0 fullscreen=0 window=0x0 seed=clock keys=[1 ] pictures=[/home/u/a=b #c] clear=60 "
       "draw=0 auto=0 fps=0"},
      {"the last of a key wins", "mode = 1\nmode = 3\n",
       "mode=3 fullscreen=0 window=0x0 seed=clock keys=[] pictures=[] clear=60 draw=0 auto=0 "
       "fps=0"},
      {"false leaves a flag out", "fullscreen = false\nauto = off\nfps = 0\n", kDefaults},
      {"the screensaver's settings, taken though no screensaver runs",
       "clear-every = 120\ndraw-mode = circles\nauto = true\nspeed = 2\nfps = on\n",
       "mode=0 fullscreen=0 window=0x0 seed=clock keys=[] pictures=[] clear=120 draw=2 auto=1 "
       "fps=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options o;
    std::vector<std::string> messages;
    desktop::read_settings(c.text, "f.conf", &o, &messages);
    EXPECT_EQ(describe(o), c.want);
    // front() is evaluated only when the expectation fails, which is when the list has an entry.
    EXPECT_TRUE(messages.empty()) << messages.front();
    // Both stay empty even for cases that set window or screensaver options, since a file serves
    // every way of running and its settings must not count as given for one of them.
    EXPECT_TRUE(o.saver_only.empty() && o.window_only.empty())
        << "a file's setting went against the mode of the run";
  }
}

TEST(SettingsFile, ALineThatCannotBeTakenIsOneMessageAndLeftOut) {
  struct Case {
    const char* name;
    std::string line;
    std::string message;  // after "quorvane: f.conf:2: ", before "; the line is left out"
  };
  // The message quotes the key or value as written, or the whole line when there is no key or no
  // '='. In the last case the input holds a real escape byte, while the doubled backslash in the
  // expected text stands for the visible characters \x1b.
  const Case cases[] = {
      {"an unknown key", "fulscreen = true", "unknown setting 'fulscreen'"},
      {"a bad value", "mode = 7", "invalid value '7' for mode: ega, vga350, vga480, or 1, 2, 3"},
      {"a value out of range", "window = 0x0",
       "invalid value '0x0' for window: WIDTHxHEIGHT, each 1 to 8192"},
      {"a flag's bad value", "fullscreen = maybe",
       "invalid value 'maybe' for fullscreen: true or false"},
      {"a flag with no value", "fullscreen =", "invalid value '' for fullscreen: true or false"},
      {"no =", "fullscreen", "'fullscreen' is no setting: want KEY = VALUE"},
      {"no key", "= 3", "'= 3' names no setting before its '='"},
      {"a short option's letter", "m = 3", "unknown setting 'm'"},
      {"with its dashes", "--mode = 3", "unknown setting '--mode'"},
      {"--help", "help = true", "'help' is for the command line, not for a settings file"},
      {"--config", "config = other.conf",
       "'config' is for the command line, not for a settings file"},
      {"--root", "root = true", "'root' is for the command line, not for a settings file"},
      {"--window-id", "window-id = 0x400007",
       "'window-id' is for the command line, not for a settings file"},
      {"--at, a run's own keys", "at = 5:q",
       "'at' is for the command line, not for a settings file"},
      {"--record, a run's own output", "record = run.mp4",
       "'record' is for the command line, not for a settings file"},
      {"--duration", "duration = 10",
       "'duration' is for the command line, not for a settings file"},
      {"--record-scale", "record-scale = 2",
       "'record-scale' is for the command line, not for a settings file"},
      {"an escape sequence is shown, not sent", "\x1b[2J = 1", "unknown setting '\\x1b[2J'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options o;
    std::vector<std::string> messages;
    // The good lines around it are taken; the bad one leaves the default as it was.
    desktop::read_settings("seed = 5\n" + c.line + "\nkeys = x\n", "f.conf", &o, &messages);
    // An assertion, not an expectation, because the next check indexes messages[0]. A failure here
    // ends the test and skips the remaining cases.
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0], "quorvane: f.conf:2: " + c.message + "; the line is left out");
    // seed=5 shows that the line before the bad one was kept, keys=[x] that reading went on after
    // it.
    EXPECT_EQ(describe(o),
              "mode=0 fullscreen=0 window=0x0 seed=5 keys=[x] pictures=[] clear=60 draw=0 "
              "auto=0 fps=0");
  }
  // A file of nothing but faults: the first ten, then one line for the rest.
  Options o;
  std::vector<std::string> messages;
  std::string lines;
  // A line with no '=' is a fault, so this makes 500 of them.
  for (int i = 0; i < 500; ++i) lines += "bogus\n";
  desktop::read_settings(lines, "f.conf", &o, &messages);
  // Ten messages of their own plus one summary make 11; the summary at index 10 counts the other
  // 500 - 10 = 490 and names no line number.
  ASSERT_EQ(messages.size(), 11U);
  EXPECT_EQ(messages[10], "quorvane: f.conf: 490 more lines that cannot be taken are left out");
}

// The command line over the file's settings: what it gives wins; a file's setting for the other
// mode of running is no fault.
TEST(SettingsFile, TheCommandLineOverridesTheFile) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> args;
    std::string want;
  };
  // A setting the command line does not mention keeps the file's value: in the first case --mode 3
  // replaces ega, but fullscreen=1 remains. The second pairs --root with the file's fullscreen,
  // which is accepted here although the two together on the command line are refused further down.
  const Case cases[] = {
      {"the command line's mode wins",
       "mode = ega\nfullscreen = true\n",
       {"--mode", "3"},
       "mode=3 fullscreen=1 window=0x0 seed=clock keys=[] pictures=[] clear=60 draw=0 auto=0 "
       "fps=0"},
      {"the window's settings in screensaver mode: no fault",
       "fullscreen = true\n",
       {"--root", "--clear-every", "5"},
       "mode=0 fullscreen=1 window=0x0 seed=clock keys=[] pictures=[] clear=5 draw=0 auto=0 "
       "fps=0"},
      {"the screensaver's settings in the window: no fault",
       "fps = true\nspeed = 3\n",
       {},
       "mode=0 fullscreen=0 window=0x0 seed=clock keys=[] pictures=[] clear=60 draw=0 auto=0 "
       "fps=1"},
      {"the window's settings in a recording: no fault",
       "fullscreen = true\nwindow = 800x600\nmode = ega\n",
       {"--record", "run.mp4"},
       "mode=1 fullscreen=1 window=800x600 seed=clock keys=[] pictures=[] clear=60 draw=0 auto=0 "
       "fps=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two stages with two objects: the file's text fills one Options, then the arguments are
    // parsed over it into another.
    Options file;
    std::vector<std::string> messages;
    desktop::read_settings(c.text, "f.conf", &file, &messages);
    // The first entry is the program's name, so the count is one more than the case's arguments.
    // The pointers borrow from the strings in c.args, which outlive the parse, and no null pointer
    // ends the list, so the count is its only bound.
    std::vector<const char*> argv{"quorvane"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    Options o;
    const desktop::ParseResult r =
        desktop::parse_options_over(static_cast<int>(argv.size()), argv.data(), file, &o);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(describe(o), c.want);
  }
  // What the command line alone cannot have still cannot be had with a file below it.
  Options file;
  std::vector<std::string> messages;
  desktop::read_settings("mode = ega\n", "f.conf", &file, &messages);
  const char* argv[] = {"quorvane", "--root", "--fullscreen"};
  Options o;
  // The file sets only the mode, so the refusal comes from --root and --fullscreen both being
  // arguments.
  EXPECT_FALSE(desktop::parse_options_over(3, argv, file, &o).ok);
}

// Flashing reduced is a setting that stays: the file sets it for every start, the screensaver's
// and a recording's too, and a command line without it keeps it.
TEST(SettingsFile, FlashingReducedFromTheFile) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> args;
    bool reduced;
  };
  // The three true cases from the file each use another spelling (true, yes, on) and another way
  // of running. The field is compared directly below because describe() leaves it out.
  const Case cases[] = {
      {"set in the file", "reduce-flashing = true\n", {}, true},
      {"set in the file, for the screensaver", "reduce-flashing = yes\n", {"--root"}, true},
      {"set in the file, for a recording", "reduce-flashing = on\n", {"--record", "a.mp4"}, true},
      {"false in the file", "reduce-flashing = false\n", {}, false},
      {"not in the file, on the command line", "", {"--reduce-flashing"}, true},
      {"in neither", "mode = 3\n", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options file;
    std::vector<std::string> messages;
    desktop::read_settings(c.text, "f.conf", &file, &messages);
    EXPECT_TRUE(messages.empty()) << messages.front();
    std::vector<const char*> argv{"quorvane"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    Options o;
    const desktop::ParseResult r =
        desktop::parse_options_over(static_cast<int>(argv.size()), argv.data(), file, &o);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(o.reduce_flashing, c.reduced);
  }
}

// --config and --default-mode, as the desktop's entry gives the latter.
TEST(SettingsFile, ConfigAndDefaultModeOnTheCommandLine) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string config;
    bool none;
    int default_mode;
  };
  // "none" is not kept as a file name: it sets no_config and leaves config empty, which sets it
  // apart from giving no option at all, where both stay at their defaults. The two --config cases
  // also cover the separate and the '=' form of a value.
  const Case cases[] = {
      {"neither", {}, "", false, 0},
      {"--config FILE", {"--config", "my.conf"}, "my.conf", false, 0},
      {"--config none", {"--config=none"}, "", true, 0},
      {"--default-mode", {"--default-mode", "vga480"}, "", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const char*> argv{"quorvane"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    Options o;
    const desktop::ParseResult r =
        desktop::parse_options(static_cast<int>(argv.size()), argv.data(), &o);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(o.config, c.config);
    EXPECT_EQ(o.no_config, c.none);
    EXPECT_EQ(o.default_mode, c.default_mode);
    // The default is kept in its own field: with vga480, default_mode becomes 3 while mode stays
    // 0, as when no mode was chosen.
    EXPECT_EQ(o.mode, 0) << "--default-mode is no answer of its own";
  }
  // An empty value is an error, unlike a missing option, which also leaves config empty but parses
  // well.
  const char* empty[] = {"quorvane", "--config="};
  Options o;
  EXPECT_EQ(desktop::parse_options(2, empty, &o).error,
            "quorvane: invalid value '' for --config: a file, or none (try 'quorvane --help')");
}

#ifndef _WIN32
// POSIX only: a temporary folder and a named pipe made by POSIX calls.
// The file itself: missing is no fault; one that cannot be read is named, and nothing of it
// is taken.
TEST(SettingsFile, ReadingTheFile) {
  // mkdtemp writes the final name over the X's in place, so this string must be modifiable, and
  // the paths below may be built from it only after that call.
  std::string dir = (fs::temp_directory_path() / "quorvane-settings.XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string good = dir + "/quorvane.conf";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is read.
  std::ofstream(good) << "mode = ega\nbogus = 1\n";
  const std::string huge = dir + "/huge.conf";
  // The 11 bytes of the first line put the file just past the limit. That line is valid, so a mode
  // still at 0 shows that nothing was taken from the part that would fit.
  std::ofstream(huge) << "mode = ega\n" << std::string(desktop::kLargestSettingsFile, '#');
  const std::string fifo = dir + "/fifo.conf";
  // Nothing ever opens the pipe for writing, so a plain blocking open for reading would hang the
  // test here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    const char* name;
    std::string path;
    desktop::SettingsFile want;
    int mode;
    std::string message;
  };
  // A bad line does not make the file unread: the first case still returns kRead with mode 1,
  // along with its one message. A missing file gives no message.
  const Case cases[] = {
      {"a file", good, desktop::SettingsFile::kRead, 1,
       "quorvane: " + good + ":2: unknown setting 'bogus'; the line is left out"},
      {"none there", dir + "/none.conf", desktop::SettingsFile::kMissing, 0, ""},
      {"a folder", dir, desktop::SettingsFile::kUnread, 0,
       "quorvane: cannot read the settings file " + dir + ": it is not a file"},
      {"a pipe, which is never waited on", fifo, desktop::SettingsFile::kUnread, 0,
       "quorvane: cannot read the settings file " + fifo + ": it is not a file"},
      {"too large", huge, desktop::SettingsFile::kUnread, 0,
       "quorvane: cannot read the settings file " + huge + ": it is larger than 64 KiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options o;
    std::vector<std::string> messages;
    EXPECT_EQ(desktop::load_settings_file(c.path, &o, &messages), c.want);
    EXPECT_EQ(o.mode, c.mode);
    EXPECT_EQ(messages.empty() ? "" : messages[0], c.message);
    EXPECT_LE(messages.size(), 1U);
  }
  // The loop uses expectations only, so a failed case still reaches this clean-up.
  fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace qv::test
