// The page's address as a run: what each parameter gives, the line a bad one gets, and the
// link that "Copy link" writes, which reads back as the same run whatever keys it holds.

#include "platform/web/link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/shown.h"

namespace qv::test {
namespace {

using web::LinkRun;
using web::read_link;
using web::write_link;

// The run as one line, so that a failure shows all of it; keys of one moment given in several
// parts are one part here, as they are typed alike.
std::string describe(const LinkRun& r) {
  // An unseeded run prints "clock" in place of a number, so a given seed of 0 reads differently
  // from no seed at all. An untouched LinkRun comes out as "mode=0 seed=clock keys=[]".
  std::string out = "mode=" + std::to_string(r.mode) +
                    " seed=" + (r.seeded ? std::to_string(r.seed) : "clock") + " keys=[" +
                    shown(r.keys) + "]";
  for (std::size_t i = 0; i < r.at.size(); ++i) {
    const given_keys::TimedKey& t = r.at[i];
    // A moment is written once, before the first of the consecutive keys that share it. The list
    // is not sorted here: a moment that returns after another one is written again, so the text
    // also shows the order. Testing i == 0 first keeps r.at[i - 1] inside the vector.
    if (i == 0 || r.at[i - 1].after_ns != t.after_ns) {
      out += " " + given_keys::seconds_text(t.after_ns) + "=";
    }
    // A low byte other than 0 is the character itself; with a low byte of 0 the bits above it hold
    // the code, written in angle brackets. The key of at=3%2372 therefore shows as 3=<72>.
    out += (t.key & 0xFF) != 0 ? shown(std::string(1, static_cast<char>(t.key)))
                               : "<" + std::to_string(t.key >> 8) + ">";
  }
  return out;
}

TEST(Link, EachParameterGivesItsPartOfTheRun) {
  struct Case {
    const char* name;
    const char* query;
    const char* want;
  };
  // Escapes and plus signs are decoded once, after the query is split: 1+%20%2B is a 1, two spaces
  // and a plus. In %25%zz% the %25 becomes %, while %zz and the closing % stay as they are, which
  // gives %%zz%.
  const Case cases[] = {
      {"none: the question, the clock, no keys", "", "mode=0 seed=clock keys=[]"},
      {"the issue's example", "?mode=3&seed=7&keys=1&at=5:q", "mode=3 seed=7 keys=[1] 5=q"},
      {"without the '?'", "mode=1", "mode=1 seed=clock keys=[]"},
      {"the modes by name", "mode=vga350", "mode=2 seed=clock keys=[]"},
      {"+ and %20 are spaces, %2B a plus", "keys=1+%20%2B", "mode=0 seed=clock keys=[1  +]"},
      {"Esc and Enter written %XX", "keys=%1B%0d", "mode=0 seed=clock keys=[\\x1b\\x0d]"},
      {"a % without two hex digits is itself", "keys=%25%zz%", "mode=0 seed=clock keys=[%%zz%]"},
      {"at as often as given, in order", "at=12.5:a&at=5:b",
       "mode=0 seed=clock keys=[] 12.5=a 5=b"},
      {"an extended key, '#' written %23", "at=3%2372", "mode=0 seed=clock keys=[] 3=<72>"},
      {"the last mode, seed and keys win", "mode=1&mode=3&seed=1&seed=2&keys=a&keys=b",
       "mode=3 seed=2 keys=[b]"},
      {"other names are not the run's", "check-presents&x=1&mode=2", "mode=2 seed=clock keys=[]"},
      {"empty parts", "&&mode=2&", "mode=2 seed=clock keys=[]"},
      {"the largest seed", "seed=4294967295", "mode=0 seed=4294967295 keys=[]"},
  };
  for (const Case& c : cases) {
    const LinkRun r = read_link(c.query);
    EXPECT_EQ(describe(r), c.want) << c.name;
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(r.complaints.empty()) << c.name << ": " << r.complaints.front();
  }
}

// A bad value is one line for the text screen, naming it and what it should be; it is left out
// and the rest of the link is kept.
TEST(Link, ABadValueGetsALineAndIsLeftOut) {
  struct Case {
    const char* query;
    const char* line;
    const char* kept;
  };
  // Some cases put a good parameter before or after the bad one, to show that reading goes on past
  // the complaint. 4294967296 is one more than a 32-bit seed can hold. Bytes such as Esc must
  // reach the line as visible text, here \x1b, not as themselves.
  const Case cases[] = {
      {"mode=7&seed=7", "quorvane: the link's mode=7 is left out: ega, vga350, vga480, or 1, 2, 3",
       "mode=0 seed=7 keys=[]"},
      {"seed=x&mode=3",
       "quorvane: the link's seed=x is left out: a whole number from 0 to 4294967295",
       "mode=3 seed=clock keys=[]"},
      {"seed=-1",
       "quorvane: the link's seed=-1 is left out: a whole number from 0 to "
       "4294967295",
       "mode=0 seed=clock keys=[]"},
      {"seed=4294967296",
       "quorvane: the link's seed=4294967296 is left out: a whole number "
       "from 0 to 4294967295",
       "mode=0 seed=clock keys=[]"},
      {"seed=",
       "quorvane: the link's seed= is left out: a whole number from 0 to "
       "4294967295",
       "mode=0 seed=clock keys=[]"},
      {"keys=%C3%A9&at=1:a",
       "quorvane: the link's keys=\\xc3\\xa9 is left out: no key gives '\\xc3'",
       "mode=0 seed=clock keys=[] 1=a"},
      {"at=5&at=1:a",
       "quorvane: the link's at=5 is left out: SECONDS:KEYS or SECONDS#CODE, "
       "e.g. 12.5:q",
       "mode=0 seed=clock keys=[] 1=a"},
      {"at=-1:q",
       "quorvane: the link's at=-1:q is left out: seconds from 0 to 604800 before "
       "the ':', e.g. 12.5:q",
       "mode=0 seed=clock keys=[]"},
      {"at=nan:q",
       "quorvane: the link's at=nan:q is left out: seconds from 0 to 604800 "
       "before the ':', e.g. 12.5:q",
       "mode=0 seed=clock keys=[]"},
      {"at=1e9:q",
       "quorvane: the link's at=1e9:q is left out: seconds from 0 to 604800 "
       "before the ':', e.g. 12.5:q",
       "mode=0 seed=clock keys=[]"},
      {"at=5:", "quorvane: the link's at=5: is left out: at least one key after the ':'",
       "mode=0 seed=clock keys=[]"},
      {"at=%1B[2J",
       "quorvane: the link's at=\\x1b[2J is left out: SECONDS:KEYS or "
       "SECONDS#CODE, e.g. 12.5:q",
       "mode=0 seed=clock keys=[]"},
  };
  for (const Case& c : cases) {
    const LinkRun r = read_link(c.query);
    // This has to be an ASSERT: the next check indexes complaints[0], which an empty list does not
    // have.
    ASSERT_EQ(r.complaints.size(), 1u) << c.query;
    EXPECT_EQ(r.complaints[0], c.line) << c.query;
    EXPECT_EQ(describe(r), c.kept) << c.query;
  }
}

TEST(Link, CopyLinkWritesWhatReadsBackAsTheSameRun) {
  struct Case {
    const char* name;
    LinkRun run;
    const char* want;
  };
  LinkRun example;
  example.mode = 3;
  example.seeded = true;
  example.seed = 7;
  example.keys = "1";
  example.at = {{5'000'000'000, key_char('q')}};
  // The seed keeps its default while seeded is set, and the link must still say seed=0: the writer
  // goes by the flag, not by the number.
  LinkRun awkward;
  awkward.seeded = true;
  awkward.keys = " +&=#%`?\x1b\r";
  // Four keys share 0.25 s but need three at parameters, because an extended key has to be given
  // alone by its code: a, then #72, then b and c joined as bc. Merging across the extended key
  // would change the typing order.
  awkward.at = {{250'000'000, key_char('a')},
                {250'000'000, key_extended(72)},
                {250'000'000, key_char('b')},
                {250'000'000, key_char('c')},
                {1'000'000'000, key_extended(133)}};
  const Case cases[] = {
      {"the issue's example", example, "mode=3&seed=7&keys=1&at=5:q"},
      {"keys an address cannot hold as they are, and extended keys between characters", awkward,
       "seed=0&keys=%20%2B%26%3D%23%25%60?%1B%0D&at=0.25:a&at=0.25%2372&at=0.25:bc&at=1%23133"},
      {"nothing", LinkRun{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string link = write_link(c.run);
    EXPECT_EQ(link, c.want);
    const LinkRun back = read_link(link);
    EXPECT_TRUE(back.complaints.empty());
    // Both runs are compared as text, so keys that were split over several at parameters only have
    // to come back in the same order at the same moments.
    EXPECT_EQ(describe(back), describe(c.run));
  }
}

}  // namespace
}  // namespace qv::test
