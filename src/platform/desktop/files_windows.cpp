// A picture's file on Windows: UTF-8 paths through the system's UTF-16 calls, so that a folder
// named in any language is found.

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/desktop/files.h"

namespace qv::desktop {
namespace {

// The first call only measures, the second converts into a string of that size. Since the length
// is passed in, n counts no terminating null; c_str() supplies it to the callers.
std::wstring wide(const std::string& text) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

}  // namespace

std::FILE* create_new_file(const std::string& path) {
  const int fd =
      _wopen(wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* out = _fdopen(fd, "wb");
  if (out == nullptr) {
    // Closing and removing may set errno themselves, so the cause is kept and put back for the
    // caller. The close comes first because Windows does not remove a file that the C runtime
    // still holds open.
    const int cause = errno;
    _close(fd);
    remove_file(path);
    errno = cause;
  }
  return out;
}

void remove_file(const std::string& path) {
  _wremove(wide(path).c_str());
}

std::tm local_time(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

std::string in_folder(const std::string& folder, const std::string& name) {
  // Windows takes both slashes as separators, so a folder that ends in either gets no second one.
  const bool ends = folder.ends_with('\\') || folder.ends_with('/');
  return folder + (ends ? "" : "\\") + name;
}

}  // namespace qv::desktop
