// The picture a run shows at an emulated moment, as the headless backend draws it, for the
// end-to-end tests to compare with the window's and the page's:
//
//   headless_picture SECONDS OUT.png OUT-4x3.png|- [QUORVANE OPTIONS...]
//
// runs the program with the options (--mode, --seed, --keys, --at) until a quit request at
// SECONDS of emulated time, and writes the last picture presented as the window's F12 saves it,
// and at 4:3 as its Shift+F12 does. Status 2 on bad arguments, 1 when a file cannot be written.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/core/backend.h"
#include "platform/core/entry.h"
#include "platform/core/given_keys.h"
#include "platform/core/services.h"
#include "platform/desktop/options.h"
#include "platform/desktop/screenshot.h"
#include "platform/headless/headless.h"
#include "shell/shell.h"

namespace {

bool write(const qv::Frame& frame, const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  std::string why;
  const bool ok = f != nullptr && qv::desktop::write_png(frame, f, &why);
  if (f != nullptr && std::fclose(f) != 0) return false;
  if (!ok) std::fprintf(stderr, "headless_picture: %s: %s\n", path, why.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: headless_picture SECONDS OUT.png OUT-4x3.png|- [OPTIONS...]\n", stderr);
    return 2;
  }
  int64_t until = 0;
  if (!qv::given_keys::parse_seconds(argv[1], &until)) {
    std::fprintf(stderr, "headless_picture: bad seconds '%s'\n", argv[1]);
    return 2;
  }
  std::vector<const char*> args{"quorvane"};
  for (int i = 4; i < argc; ++i) args.push_back(argv[i]);
  qv::desktop::Options options;
  const qv::desktop::ParseResult parsed =
      qv::desktop::parse_options(static_cast<int>(args.size()), args.data(), &options);
  if (!parsed.ok || options.mode == 0) {
    std::fprintf(stderr, "headless_picture: %s\n",
                 parsed.ok ? "--mode is needed" : parsed.error.c_str());
    return 2;
  }

  auto owned = std::make_unique<qv::headless::Headless>();
  qv::headless::Headless& h = *owned;
  qv::install_backend(std::move(owned));
  h.quit_at_ns = until;
  if (options.seeded) h.clock_base = static_cast<long>(options.seed);
  qv::given_keys::give(options.keys, options.at);
  qv::display_answer = static_cast<int16_t>(options.mode);
  std::FILE* text = std::tmpfile();
  qv::set_text_streams(nullptr, text);
  qv::run_program(qv::main);
  if (h.last_frame.empty()) {
    std::fputs("headless_picture: nothing was presented\n", stderr);
    return 1;
  }

  qv::Frame frame{};
  frame.pixels = h.last_frame.data();
  frame.width = h.opened_width;
  frame.height = h.opened_height;
  for (int i = 0; i < 16; ++i) frame.rgb[i] = h.last_rgb[i];
  std::vector<uint8_t> rows;
  const bool ok =
      write(frame, argv[2]) &&
      (std::string(argv[3]) == "-" || write(qv::desktop::at_four_by_three(frame, &rows), argv[3]));
  return ok ? 0 : 1;
}
