// Keys given in advance (given_keys.h): their moments read and written as decimal seconds, and
// their way into the keyboard queue.

#include "platform/core/given_keys.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/emulated_time.h"
#include "platform/core/shown.h"

namespace qv::given_keys {
namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
constexpr int kNsDigits = 9;

std::vector<Keystroke> g_at_start;
TimedKeys g_timed;       // by moment
// g_timed is not shortened as keys fall due; this index moves on instead.
std::size_t g_next = 0;  // the first of g_timed not yet due
TimedKeys g_line;        // due, from g_line_next on waiting for room in the queue
std::size_t g_line_next = 0;
bool g_opened = false;
int64_t g_opened_ns = 0;

// A whole number of decimal digits from 1 to 255.
bool scan_code(std::string_view text, uint8_t* code) {
  // Three digits at most keep n within 999, so it cannot overflow before the range test. Leading
  // zeros pass: "007" is 7.
  if (text.empty() || text.size() > 3) return false;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 255) return false;
  *code = static_cast<uint8_t>(n);
  return true;
}

// Moments count from the picture's opening, so this means something only once g_opened is set.
bool due(const TimedKey& t) {
  return g_opened_ns + t.after_ns <= emu::now_ns;
}

}  // namespace

// 0 is left out because a zero low byte marks an extended key.
bool typable(unsigned char ch) {
  return (ch >= 0x20 && ch < 0x7f) || (ch >= 1 && ch <= 27);
}

// Works in integers, so no binary rounding creeps in: "12.5" gives whole 12 and fraction 5, padded
// to 500000000, hence 12500000000 ns. "5." and ".5" pass, "." alone does not. *ns is written only
// on success.
bool parse_seconds(std::string_view text, int64_t* ns) {
  int64_t whole = 0;
  int64_t fraction = 0;
  int fraction_digits = 0;
  bool beyond = false;  // a digit other than 0 past the nanosecond
  bool digit = false;
  bool point = false;
  for (const char c : text) {
    if (c == '.') {
      if (point) return false;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    digit = true;
    const int d = c - '0';
    if (!point) {
      whole = whole * 10 + d;
      // Tested at each digit, so that a long run of digits is refused before whole can overflow.
      if (whole > kLatestNs / kNsPerSecond) return false;
    } else if (fraction_digits < kNsDigits) {
      fraction = fraction * 10 + d;
      ++fraction_digits;
    } else if (d != 0) {
      beyond = true;
    }
  }
  if (!digit) return false;
  for (; fraction_digits < kNsDigits; ++fraction_digits) fraction *= 10;
  // Digits past the ninth round up, so the moment is not earlier than the one written:
  // "0.0000000001" gives 1 ns.
  const int64_t total = whole * kNsPerSecond + fraction + (beyond ? 1 : 0);
  if (total > kLatestNs) return false;
  *ns = total;
  return true;
}

// Finds the moment after after_ns and up to up_to_ns that takes the fewest decimals, trying whole
// seconds first, then tenths and so on. Between 1.24 s and 1.31 s, whole seconds offer 2, too
// late; tenths offer 1.3, which is returned.
int64_t shortest_moment(int64_t after_ns, int64_t up_to_ns) {
  for (int64_t unit = kNsPerSecond; unit > 1; unit /= 10) {
    // The first multiple of the unit past after_ns.
    const int64_t below = after_ns >= 0 ? after_ns / unit : -((unit - 1 - after_ns) / unit);
    const int64_t first = (below + 1) * unit;
    if (first <= up_to_ns) return std::max<int64_t>(first, 0);
  }
  return std::max<int64_t>(after_ns + 1, 0);
}

std::string seconds_text(int64_t ns) {
  char text[32];
  int n = std::snprintf(text, sizeof text, "%lld.%09lld", static_cast<long long>(ns / kNsPerSecond),
                        static_cast<long long>(ns % kNsPerSecond));
  while (text[n - 1] == '0') --n;
  // The zeros stop at the point, so those of the whole part stay: 10 s goes from "10.000000000" to
  // "10." and then "10".
  if (text[n - 1] == '.') --n;
  return std::string(text, static_cast<std::size_t>(n));
}

bool parse_timed(std::string_view text, TimedKeys* out, std::string* want) {
  // The first mark of either kind decides; later ones are keys, so "2:a#b" types a, # and b.
  const std::size_t mark = text.find_first_of(":#");
  int64_t after = 0;
  if (mark == std::string_view::npos) {
    *want = "SECONDS:KEYS or SECONDS#CODE, e.g. 12.5:q";
    return false;
  }
  if (!parse_seconds(text.substr(0, mark), &after)) {
    *want = std::string("seconds from 0 to 604800 before the '") + text[mark] + "', e.g. 12.5:q";
    return false;
  }
  static_assert(kLatestNs / kNsPerSecond == 604800, "the latest moment as the message says it");
  const std::string_view rest = text.substr(mark + 1);
  if (text[mark] == '#') {
    uint8_t code = 0;
    if (!scan_code(rest, &code)) {
      *want = "a key's scan code from 1 to 255 after the '#'";
      return false;
    }
    out->push_back(TimedKey{after, key_extended(code)});
    return true;
  }
  if (rest.empty()) {
    *want = "at least one key after the ':'";
    return false;
  }
  // Every key is checked before the first is added, so a refused text leaves *out as it was.
  for (const char c : rest) {
    if (!typable(static_cast<unsigned char>(c))) {
      *want = "no key gives '" + shown(std::string_view(&c, 1)) + "'";
      return false;
    }
  }
  for (const char c : rest) out->push_back(TimedKey{after, key_char(static_cast<uint8_t>(c))});
  return true;
}

void give(std::string_view at_start, TimedKeys timed) {
  // This also forgets that a picture was opened: the new keys wait for the next picture_opened().
  reset();
  for (const char c : at_start) g_at_start.push_back(key_char(static_cast<uint8_t>(c)));
  // By moment, those of one moment in the order given: each after those not later than it (at
  // the end, for keys given in order, as a link gives them).
  for (const TimedKey& t : timed) {
    // upper_bound gives the place after equal moments: a second key for 2 s goes behind the first,
    // which keeps typed order.
    const auto place = std::upper_bound(
        g_timed.begin(), g_timed.end(), t.after_ns,
        [](int64_t after, const TimedKey& other) { return after < other.after_ns; });
    g_timed.insert(place, t);
  }
}

void picture_opened() {
  // Only the first opening sets the zero moment; a later change of mode does not shift the timed
  // keys.
  if (g_opened) return;
  g_opened = true;
  g_opened_ns = emu::now_ns;
  // Queued before feed() adds timed keys, so these go ahead even of a key timed at 0.
  for (const Keystroke k : g_at_start) g_line.push_back(TimedKey{0, k});
  g_at_start.clear();
  feed();
}

void feed() {
  if (!g_opened) return;
  // g_timed is sorted, so the first key not yet due ends the search.
  for (; g_next < g_timed.size() && due(g_timed[g_next]); ++g_next)
    g_line.push_back(g_timed[g_next]);
  // push() refuses a key when the queue is full, and that key stays in g_line for the next feed();
  // type() would drop it.
  KeyQueue& queue = keyboard();
  while (g_line_next < g_line.size() && queue.push(g_line[g_line_next].key)) ++g_line_next;
  if (g_line_next == g_line.size()) {
    g_line.clear();
    g_line_next = 0;
  }
}

int64_t next_due_ns() {
  // INT64_MAX stands for no moment to wait for. Keys already due but waiting for room in g_line
  // are not counted.
  if (!g_opened || g_next >= g_timed.size()) return INT64_MAX;
  return g_opened_ns + g_timed[g_next].after_ns;
}

int64_t opened_ns() {
  return g_opened_ns;
}

TimedKeys still_to_type() {
  TimedKeys left;
  // Before the opening the start keys are still here; afterwards they are in g_line. Taking the
  // three stores in this order gives the order of typing, and nothing is consumed.
  for (const Keystroke k : g_at_start) left.push_back(TimedKey{0, k});
  left.insert(left.end(), g_line.begin() + static_cast<std::ptrdiff_t>(g_line_next), g_line.end());
  left.insert(left.end(), g_timed.begin() + static_cast<std::ptrdiff_t>(g_next), g_timed.end());
  return left;
}

void reset() {
  g_at_start.clear();
  g_timed.clear();
  g_next = 0;
  g_line.clear();
  g_line_next = 0;
  g_opened = false;
  g_opened_ns = 0;
}

}  // namespace qv::given_keys
