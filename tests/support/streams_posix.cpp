// Failing streams on POSIX: /dev/full, and a stream of our own (glibc's fopencookie).

#include <cerrno>
#include <cstdio>

#include "support/streams.h"

namespace qv::test {
namespace {

// The cause the stream of our own fails with at the moment.
int g_cause = ENOSPC;

ssize_t failing_write(void* /*cookie*/, const char* /*data*/, std::size_t /*size*/) {
  errno = g_cause;
  return -1;
}

}  // namespace

const char* const kNullDevice = "/dev/null";

FailingStream open_full_stream() {
  return {std::fopen("/dev/full", "w"), ENOSPC};
}

ChangingFailure::ChangingFailure() : first_(ENOSPC) {
  g_cause = ENOSPC;
  file_ = fopencookie(nullptr, "w", {nullptr, failing_write, nullptr, nullptr});
  if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
}

ChangingFailure::~ChangingFailure() {
  if (file_ != nullptr) std::fclose(file_);
}

void ChangingFailure::change_cause() {
  g_cause = EIO;
}

}  // namespace qv::test
