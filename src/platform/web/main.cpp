// The browser build's entry point: the page's text screen, the run that the page's address
// gives (link.h), the browser backend, then the program; and the link that replays the run so
// far, for the page's "Copy link".

#include <emscripten.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/console.h"
#include "platform/core/entry.h"
#include "platform/core/given_keys.h"
#include "platform/core/key_log.h"
#include "platform/web/link.h"
#include "platform/web/web_backend.h"
#include "shell/shell.h"

// clang-format off
EM_JS(int, qv_page_query_bytes, (), {
  return lengthBytesUTF8(window.location.search);
});
EM_JS(void, qv_page_query, (char* text, int size), {
  stringToUTF8(window.location.search, text, size);
});
// clang-format on

namespace {

uint32_t g_seed = 0;

}  // namespace

// The query of a link that replays this run up to now: its display mode, its seed, and every
// key that went in, each at its moment, with the keys given in advance still to come.
extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_page_link() {
  static std::string text;
  qv::web::LinkRun run;
  const int height = qv::opened_height();
  run.mode = qv::display_answer != 0 ? qv::display_answer
             : height == 480         ? 3
             : height == 350         ? 2
                                     : 0;
  run.seeded = true;
  run.seed = g_seed;
  const qv::key_log::Script script = qv::key_log::replay();
  run.keys = script.at_start;
  run.at = script.timed;
  text = qv::web::write_link(run);
  return text.c_str();
}

int main() {
  qv::use_page_text_screen();
  std::string query(static_cast<std::size_t>(qv_page_query_bytes()) + 1, '\0');
  qv_page_query(query.data(), static_cast<int>(query.size()));
  query.resize(query.find('\0'));
  const qv::web::LinkRun link = qv::web::read_link(query);
  // A link's bad values are told on the text screen, and the question is asked so that they are
  // read before the picture covers them; the rest of the link is kept.
  for (const std::string& line : link.complaints) qv::printf("%s\n", line.c_str());
  qv::display_answer = static_cast<int16_t>(link.complaints.empty() ? link.mode : 0);
  // Every run of the page is seeded, by the link or by the clock at start, so that its link can
  // give the seed that replays it.
  g_seed = link.seeded ? link.seed : static_cast<uint32_t>(std::time(nullptr));
  qv::given_keys::give(link.keys, link.at);
  qv::key_log::start();
  qv::install_backend(qv::make_web_backend(g_seed));
  const int status = qv::run_program(qv::main);
  qv::page_finished();
  return status;
}
