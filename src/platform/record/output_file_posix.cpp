// The recording's file written beside its name and renamed when complete (output_file.h).

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/shown.h"
#include "platform/record/frame_sink.h"
#include "platform/record/output_file.h"

namespace qv::record {
namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
  throw RecordError(what + " " + shown(path) + ": " + std::strerror(error));
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) fail("cannot write", path, EISDIR);
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = folder + "." + name + ".part-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    fail("cannot write in the folder of", path, error);
  }
  // As a file made by the user's programs would be: readable by whom the umask lets.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  temporary_ = buffer.data();
}

OutputFile::~OutputFile() {
  if (!committed_ && !temporary_.empty()) unlink(temporary_.c_str());
}

bool OutputFile::commit(bool replace) {
  if (replace) {
    if (rename(temporary_.c_str(), path_.c_str()) != 0) {
      const int error = errno;
      fail("cannot write", path_, error);
    }
  } else {
    // Only where no file has the name: a hard link fails if one does, atomically.
    if (link(temporary_.c_str(), path_.c_str()) != 0) {
      const int error = errno;
      if (error == EEXIST) return false;
      fail("cannot write", path_, error);
    }
    unlink(temporary_.c_str());
  }
  committed_ = true;
  return true;
}

}  // namespace qv::record
