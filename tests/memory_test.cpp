// Running out of memory anywhere in a whole run.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/key_driver.h"
#include "shell/shell.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

class MemoryTest : public HeadlessTest {};

// The two buffers the program asks for, the picture under the help window and the centre square
// of the block copies, each denied at a point of a whole run: the run ends at once with the
// memory message on a restored text screen and status 1, without the parting text.
TEST_F(MemoryTest, EveryDeniedBufferEndsTheWholeRunWithStatusOne) {
  struct Case {
    const char* name;
    const char* keys;  // typed before the run; the first closes the start-up help
    int denied;        // which allocation from the start fails
  };
  const Case cases[] = {
      {"help window at start-up", "", 1},
      {"help window of ?", "??", 2},
      {"help window of ? after block copies", "1IIII?", 6},
      {"block copy of I", "1I", 2},
      {"block copy of I in the EGA mode", "1I", 2},
      {"third block copy of I", "1III", 4},
  };
  const std::string menu =
      "1 - EGA   640 x 350 x 16\n2 - VGA   640 x 350\n3 - VGA   640 x 480\n\nWhat type of "
      "display? ";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    hl->time_limit_ns = int64_t{60} * 1'000'000'000;
    hl->type(k.keys);
    fail_allocation(k.denied);
    const bool ega = std::string(k.name).find("EGA") != std::string::npos;
    const TextRun run = with_text_screen(ega ? "1\n" : "3\n", [] { qv::main(); });
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, menu + "So sorry, not enough memory.\nExiting...\n\n");
    EXPECT_FALSE(hl->is_open) << "graphics is closed before the message";
  }
}

}  // namespace
}  // namespace qv::test
