// Outside text in our messages: every byte a terminal would act on escaped, a long value cut.

#include "platform/core/shown.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::test {
namespace {

// Each row pairs a raw text with the exact output wanted. The limit is measured on the escaped
// output, not on the input bytes.
TEST(Shown, EscapesWhatATerminalActsOnAndCutsALongValue) {
  const std::string limit(kShownLimit, 'a');
  struct Case {
    const char* name;
    std::string text;
    std::string want;
  };
  // The last two rows hold only while kShownLimit is 200 or 201: 198 letters and a four-character
  // escape make 202, so the escape is dropped whole, while 50 escapes make 200 and stay uncut. The
  // length 8 in the control-byte row keeps the NUL and what follows it in the string.
  const Case cases[] = {
      {"plain text as it is", "localhost:10.0", "localhost:10.0"},
      {"empty", "", ""},
      {"a colour escape", "\x1b[31mx::", "\\x1b[31mx::"},
      {"control bytes, DEL and the backslash itself", std::string("\a\b\t\n\r\0\x7f\\", 8),
       "\\x07\\x08\\x09\\x0a\\x0d\\x00\\x7f\\x5c"},
      {"bytes of UTF-8 and the C1 controls", "\xc3\xa9\x9b", "\\xc3\\xa9\\x9b"},
      {"exactly at the limit: kept whole", limit, limit},
      {"one past the limit: cut", limit + "b", limit + "..."},
      {"100 KB: cut", std::string(100'000, 'x'), std::string(kShownLimit, 'x') + "..."},
      {"an escape that would cross the limit: cut before it", std::string(198, 'a') + "\x1b",
       std::string(198, 'a') + "..."},
      {"escapes up to the limit", std::string(50, '\x1b'),
       [] {
         std::string s;
         for (int i = 0; i < 50; ++i) s += "\\x1b";
         return s;
       }()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string got = shown(k.text);
    EXPECT_EQ(got, k.want);
    // The dots of a cut text come on top of the limit, hence the 3.
    EXPECT_LE(got.size(), kShownLimit + 3);
  }
}

}  // namespace
}  // namespace qv::test
