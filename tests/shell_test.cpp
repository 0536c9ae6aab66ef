// Start-up, display selection and shutdown: the dialogue, the modes each answer opens, the
// graphics error, the parting text and the whole run from menu to exit status.

#include "shell/shell.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "ui/help.h"

namespace qv::test {
namespace {

const std::string kMenu =
    "1 - EGA   640 x 350 x 16\n"
    "2 - VGA   640 x 350\n"
    "3 - VGA   640 x 480\n"
    "\nWhat type of display? ";

const std::string kParting =
    "Seriously though, we're a bit strapped this month.\n"
    "Send us a gift in return for this fine product.\n"
    "Smokes, tapes, money, kugerands, twigs, fine inscense,\n"
    "money, guitars, friends, whatever you can spare.\n"
    "Enjoy it.\n"
    "\n     Dovin Corvash\n"
    "     1407 Larkspur Lane\n"
    "     Fennimore, WI 53809\n"
    "\nP.S. - please, please, please, we are starving college\n"
    "       students with no shame.  send gift today, it's easy.\n"
    "\nP.P.S. - this is untested in color or VGA, please let me know\n"
    "         how it turns out.\n";

class ShellTest : public HeadlessTest {};

TEST_F(ShellTest, EachAnswerOpensItsModeAndAnythingElseDetects) {
  struct Case {
    const char* input;
    int height;
    bool detected;
  };
  const Case cases[] = {
      {"1\n", 350, false},
      {"2\n", 350, false},
      {"3\n", 480, false},
      {"  3  \n", 480, false},
      {"0\n", 480, true},
      {"4\n", 480, true},
      {"word\n", 480, true},
      {"", 480, true},
      {"\n", 480, true},
      {"-1\n", 480, true},
      {"99999999999\n", 480, true},
      {"65537\n", 480, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("input \"") + k.input + "\"");
    hl = &headless::install();
    const TextRun run = with_text_screen(k.input, [] { init(); });
    EXPECT_EQ(run.exit_status, -1);
    EXPECT_TRUE(hl->is_open);
    EXPECT_EQ(hl->opened_width, 640);
    EXPECT_EQ(hl->opened_height, k.height);
    const std::string expected = kMenu + (k.detected ? "Auto-detection....\n" : "");
    EXPECT_EQ(run.output, expected);
    // The warning tone comes before detection, and only then: 880 Hz for 100 ms.
    if (k.detected) {
      ASSERT_EQ(hl->tones.size(), 2u);
      EXPECT_EQ(hl->tones[0].hz, 880u);
      EXPECT_EQ(hl->tones[1].hz, 0u);
      EXPECT_EQ(hl->tones[1].at_ns - hl->tones[0].at_ns, 100'000'000);
    } else {
      EXPECT_TRUE(hl->tones.empty());
    }
    EXPECT_EQ(MaxX, 639);
    EXPECT_EQ(MaxY, k.height - 1);
    EXPECT_EQ(MaxColors, 15);
    EXPECT_EQ(cx, 319);
    EXPECT_EQ(cy, k.height == 350 ? 174 : 239);
  }
}

// An answer given at start (the window build's --mode): nothing is printed or read, and its
// mode opens, whatever waits on standard input.
TEST_F(ShellTest, AnAnswerGivenAtStartAsksNothing) {
  struct Case {
    int16_t answer;
    int height;
  };
  const Case cases[] = {{1, 350}, {2, 350}, {3, 480}};
  for (const Case& k : cases) {
    SCOPED_TRACE("answer " + std::to_string(k.answer));
    hl = &headless::install();
    display_answer = k.answer;
    int16_t left = 0;
    const TextRun run = with_text_screen("7\n", [&] {
      init();
      if (scanf("%d", &left) != 1) left = -1;
    });
    display_answer = 0;
    EXPECT_EQ(run.exit_status, -1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(left, 7) << "the question's input was read";
    EXPECT_TRUE(hl->tones.empty());
    EXPECT_EQ(hl->opened_height, k.height);
    EXPECT_EQ(MaxY, k.height - 1);
  }
}

TEST_F(ShellTest, NoDisplayReportsTheGraphicsErrorAndExitsWithStatusOne) {
  struct Case {
    const char* name;
    const char* input;
    bool display;
    std::string reason;
    std::string notice;
  };
  const Case cases[] = {
      {"detect finds none", "x\n", false, "", "Auto-detection....\n"},
      {"chosen display cannot open", "1\n", true, "cannot open display :9", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    hl->display = k.display;
    hl->open_failure = k.reason;
    const TextRun run = with_text_screen(k.input, [] { init(); });
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_FALSE(hl->is_open);
    const std::string prefix = kMenu + k.notice + "So sorry...\nGraphics System Error: ";
    ASSERT_EQ(run.output.substr(0, prefix.size()), prefix) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - 2), "\n\r");
    if (!k.reason.empty()) {
      EXPECT_NE(run.output.find(k.reason), std::string::npos) << run.output;
    }
  }
}

// What the platform had done by the time each piece of text reached the terminal: how often
// the picture had been given back to the text screen and how many tone changes there had been.
// The text goes into an unbuffered file, so that each printf is in it at once: each close and
// tone change notes how much text there was when it came.
class OrderWatch : public headless::Headless {
 public:
  struct Mark {
    std::string text;
    int closes;
    std::size_t tones;
  };
  ~OrderWatch() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  void close() override {
    Headless::close();
    events_.push_back({written(), 1, tones.size()});
  }
  void tone(unsigned hz) override {
    Headless::tone(hz);
    events_.push_back({written(), 0, tones.size()});
  }
  // The text stream to watch; the watch keeps it and closes it.
  std::FILE* stream() {
    file_ = std::tmpfile();
    std::setvbuf(file_, nullptr, _IONBF, 0);
    return file_;
  }
  // The text from the first `what` on, with what had been done before it was written.
  std::optional<Mark> find(const std::string& what) const {
    const std::string text = read_all(file_);
    const std::size_t at = text.find(what);
    if (at == std::string::npos) return std::nullopt;
    Mark m{text.substr(at), 0, 0};
    for (const Event& e : events_) {
      if (e.written > static_cast<long>(at)) break;
      m.closes += e.close;
      m.tones = e.tones;
    }
    return m;
  }

 private:
  struct Event {
    long written;       // the text written by then, in bytes
    int close;          // 1 for a close, 0 for a tone change
    std::size_t tones;  // the tone changes by then
  };
  long written() const { return file_ != nullptr ? std::ftell(file_) : 0; }
  std::FILE* file_ = nullptr;
  std::vector<Event> events_;
};

// The tone sounds, whole, before the auto-detection notice; when graphics cannot start the text
// screen is back before the error message.
TEST_F(ShellTest, ToneComesBeforeTheNoticeAndTheTextScreenBeforeTheError) {
  struct Case {
    const char* name;
    const char* input;
    bool display;
    const char* text;
    std::size_t tones;  // tone changes before the text
    bool restored;      // whether the text screen is back before the text
  };
  const Case cases[] = {
      {"auto-detection notice", "word\n", true, "Auto-detection", 2, false},
      {"error when detection finds no display", "word\n", false, "So sorry...", 2, true},
      {"error when the chosen display cannot open", "1\n", true, "So sorry...", 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    platform_reset();
    auto owned = std::make_unique<OrderWatch>();
    OrderWatch& w = *owned;
    install_backend(std::move(owned));
    w.display = k.display;
    if (k.display && std::string(k.input) == "1\n") w.open_failure = "cannot open display :9";
    std::FILE* in = open_input(k.input);
    set_text_streams(in, w.stream());
    try {
      init();
    } catch (const ProgramExit&) {
    }
    set_text_streams(nullptr, nullptr);
    std::fclose(in);
    const std::optional<OrderWatch::Mark> m = w.find(k.text);
    ASSERT_TRUE(m.has_value()) << "no \"" << k.text << "\"";
    EXPECT_EQ(m->tones, k.tones) << "tone changes before the text";
    EXPECT_EQ(m->closes > 0, k.restored) << "text screen restored before the text";
  }
}

TEST_F(ShellTest, GoodbyePrintsThePartingText) {
  const TextRun run = with_text_screen("", [] { Goodbye(); });
  EXPECT_EQ(run.output, kParting);
}

// The whole life: the menu, the help window closed by Esc, which stays queued and ends the loop
// after one frame, then the text screen and the parting text with status 0.
TEST_F(ShellTest, EscOnTheHelpEndsTheRunAfterOneFrameWithThePartingText) {
  hl->press(key_char(27));
  const TextRun run = with_text_screen("3\n", [] { qv::main(); });
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, kMenu + kParting);
  EXPECT_FALSE(hl->is_open);
  EXPECT_TRUE(keyboard().empty());
}

// A quit request from outside (the window closed, a signal) ends the run from the pacer within a
// tenth of a second, whatever runs (the costliest single call, a whole-screen scroll, takes
// some 40 ms), through the same ending as Esc: graphics closed, the parting text,
// status 0. The keys come once the help window is drawn; the request some time into what they
// start.
TEST_F(ShellTest, AQuitRequestEndsTheRunWithinARefreshWhateverRuns) {
  struct Case {
    const char* name;
    std::string keys;  // typed at 1 s
    int64_t quit_at;
  };
  const Case cases[] = {
      {"the help window waiting", "", kSecond / 2},
      {"a diamond wipe", "1j", kSecond * 3 / 2},
      {"a screen scroll", "1s", kSecond * 3 / 2},
      {"a flowing vibrate", "1q", kSecond * 3 / 2},
      {"a freeze waiting for its key", "1 ", kSecond * 3 / 2},
      {"a full queue of wipes", "1" + std::string(14, 'j'), kSecond * 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    hl->type_at(kSecond, k.keys);
    hl->quit_at_ns = k.quit_at;
    const TextRun run = with_text_screen("3\n", [] { qv::main(); });
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, kMenu + kParting);
    EXPECT_FALSE(hl->is_open) << "graphics closed";
    EXPECT_GE(headless::now_ns(), k.quit_at);
    EXPECT_LE(headless::now_ns(), k.quit_at + kSecond / 10) << "ended within a tenth of a second";
    // A run ended while the help window was open leaves its saved picture to the process's
    // end, as the program's last act; the next run here would overwrite the pointer to it.
    if (k.keys.empty()) {
      free(screen);
      screen = nullptr;
    }
  }
}

// Esc typed is a key like any other: it waits its turn behind the keys before it.
TEST_F(ShellTest, EscTypedWaitsBehindTheKeysBeforeIt) {
  hl->type("1j");
  hl->press(key_char(27));
  const TextRun run = with_text_screen("3\n", [] { qv::main(); });
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, kMenu + kParting);
  EXPECT_GT(headless::now_ns(), 1'000'000'000) << "the wipe ran first";
}

// J held down for ten seconds, far past the queue's 15 keys, then Esc: the Esc takes the place
// of the newest queued J, and the run ends with the parting text once the wipes before it are
// done, rather than never.
TEST_F(ShellTest, EscTypedIntoAFullQueueIsNeverLost) {
  hl->user_type_at(kSecond, "1");
  for (int64_t t = kSecond; t < 11 * kSecond; t += kSecond / 30) hl->user_type_at(t, "j");
  const int64_t esc_at = 11 * kSecond;
  hl->user_press_at(esc_at, key_char(27));
  hl->time_limit_ns = esc_at + 60 * kSecond;
  const TextRun run = with_text_screen("3\n", [] { qv::main(); });
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, kMenu + kParting);
  EXPECT_GT(headless::now_ns(), esc_at + 13 * kSecond) << "the queued wipes ran first";
}

}  // namespace
}  // namespace qv::test
