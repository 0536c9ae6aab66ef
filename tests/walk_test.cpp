// The mirrored walk: the frame step's draws, bounds and symmetry.

#include <string>

#include "effects/effects.h"
#include "shell/shell.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

class WalkTest : public HeadlessTest {};

TEST_F(WalkTest, PictureIsMirrorSymmetricInEveryDrawMode) {
  struct Case {
    const char* name;
    int16_t dmode;
    int16_t writemode;
  };
  const Case cases[] = {{"lines", 1, 0},   {"lines xor", 1, 1}, {"circles", 2, 0},
                        {"arcs", 3, 0},    {"filled circles", 4, 0}, {"filled ellipses", 5, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    hl = &headless::install();
    open_graphics(VGA, VGAHI);
    EffectState s;
    start_loop(s);
    s.dmode = k.dmode;
    setwritemode(k.writemode);
    for (int i = 0; i < 3000; ++i) frame_step(s);
    std::string where;
    EXPECT_TRUE(mirror_symmetric(0, cx, cy, &where)) << "first asymmetric pixel " << where;
    EXPECT_GT(lit_pixels(0), 500);
  }
}

}  // namespace
}  // namespace qv::test
