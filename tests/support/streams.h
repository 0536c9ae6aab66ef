// streams.h: streams that fail as a text screen can, made from what the system has, for the
// tests of the text screen's failed writes: on POSIX (streams_posix.cpp) /dev/full and a stream
// of our own; on Windows (streams_windows.cpp) handles opened for reading only and a pipe that
// nobody reads.
#pragma once

#include <cstdio>

namespace qv::test {

// The system's device that takes every write and keeps nothing ("/dev/null", "NUL").
extern const char* const kNullDevice;

// A stream each of whose writes fails, and the cause (errno) it fails with.
struct FailingStream {
  std::FILE* file = nullptr;
  int cause = 0;
};
// Fails as a full disk does where the system can show one (/dev/full); else as a stream that
// cannot be written does.
FailingStream open_full_stream();

// A stream whose writes fail for one cause until change_cause(), and then for another: a disk
// that fills, and then a device that goes away. Unbuffered: each printf is written at once.
class ChangingFailure {
 public:
  ChangingFailure();
  ~ChangingFailure();
  ChangingFailure(const ChangingFailure&) = delete;
  ChangingFailure& operator=(const ChangingFailure&) = delete;
  std::FILE* file() const { return file_; }
  int first_cause() const { return first_; }
  void change_cause();

 private:
  std::FILE* file_ = nullptr;
  int first_ = 0;
  int fd_ = -1;  // Windows: the descriptor under file_, given another handle by change_cause
};

}  // namespace qv::test
