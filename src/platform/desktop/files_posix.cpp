// A picture's file on POSIX.

#include <fcntl.h>
#include <unistd.h>

#include "platform/desktop/files.h"

namespace qv::desktop {

std::FILE* create_new_file(const std::string& path) {
  // O_EXCL makes the test for an existing file and the creation one step, so a file that appears
  // at the same moment is not overwritten either.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* out = fdopen(fd, "wb");
  if (out == nullptr) {
    close(fd);
    unlink(path.c_str());
  }
  return out;
}

void remove_file(const std::string& path) {
  unlink(path.c_str());
}

std::tm local_time(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

std::string in_folder(const std::string& folder, const std::string& name) {
  // A slash is added only where the folder has none at its end: "/a" and "/a/" both give
  // "/a/p.png".
  return folder + (folder.ends_with('/') ? "" : "/") + name;
}

}  // namespace qv::desktop
