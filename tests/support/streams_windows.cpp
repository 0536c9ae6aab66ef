// Failing streams on Windows: a stream over a handle opened for reading only (its writes fail
// with EBADF), and a pipe whose reading end is closed (they fail for another cause).

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>

#include "support/streams.h"

namespace qv::test {
namespace {

// A descriptor for writing on the null device opened for reading only.
int read_only_descriptor() {
  return _open("NUL", _O_RDONLY | _O_BINARY);
}

}  // namespace

const char* const kNullDevice = "NUL";

FailingStream open_full_stream() {
  const int fd = read_only_descriptor();
  return {fd >= 0 ? _fdopen(fd, "wb") : nullptr, EBADF};
}

ChangingFailure::ChangingFailure() : first_(EBADF) {
  fd_ = read_only_descriptor();
  if (fd_ >= 0) file_ = _fdopen(fd_, "wb");
  if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
}

ChangingFailure::~ChangingFailure() {
  if (file_ != nullptr) std::fclose(file_);
}

// The stream's descriptor becomes a pipe's end that nobody reads.
void ChangingFailure::change_cause() {
  int ends[2] = {-1, -1};
  if (_pipe(ends, 256, _O_BINARY) != 0) return;
  _close(ends[0]);
  _dup2(ends[1], fd_);
  _close(ends[1]);
}

}  // namespace qv::test
