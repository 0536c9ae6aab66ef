// Emulated time: the running count of emulated nanoseconds and the refresh boundary.

#include "platform/core/emulated_time.h"

namespace qv::emu {

int64_t now_ns = 0;
int64_t next_refresh = kRefresh;
int64_t refresh_ns = kRefresh;
int64_t waited_ns = 0;

namespace {

RefreshHandler g_handler = nullptr;

}  // namespace

void refresh_reached() {
  next_refresh = (now_ns / refresh_ns + 1) * refresh_ns;
  if (g_handler != nullptr) g_handler();
}

void set_refresh_handler(RefreshHandler handler) {
  g_handler = handler;
}

void reset() {
  now_ns = 0;
  next_refresh = kRefresh;
  refresh_ns = kRefresh;
  waited_ns = 0;
}

}  // namespace qv::emu
