// The SDL2 backend. Not yet written: for now it reports that no display can be had.

#include "platform/backend.h"

namespace qv {
namespace {

class NoDisplay : public Backend {
 public:
  bool has_display() override { return false; }
  bool open(int, int, std::string* why) override {
    *why = "no window backend yet";
    return false;
  }
  void close() override {}
  void present(const Frame&) override {}
  void pump(KeyQueue&) override {}
  double now() override { return 0; }
  void wait_until(double) override {}
  void tone(unsigned) override {}
  long clock_seconds() override { return 0; }
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend() { return std::make_unique<NoDisplay>(); }

}  // namespace qv
