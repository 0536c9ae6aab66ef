// Where pictures and videos go on Windows: the user's Pictures or Videos folder as the shell
// knows it (wherever the user has moved it), else the user's profile folder, else the current
// folder.

#include <windows.h>
// The shell's headers need windows.h first.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "platform/desktop/screenshot.h"

namespace qv::desktop {
namespace {

std::string utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return "";
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.pop_back();  // the terminating zero
  return out;
}

// The known folder's path, when it is a folder that is there.
std::string known_folder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  std::string out;
  if (SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK) {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      out = utf8(path);
    }
  }
  CoTaskMemFree(path);
  return out;
}

// The known folder, else the user's profile folder, else the current folder.
std::string user_folder(REFKNOWNFOLDERID id) {
  for (REFKNOWNFOLDERID each : {id, FOLDERID_Profile}) {
    const std::string folder = known_folder(each);
    if (!folder.empty()) return folder;
  }
  return ".";
}

}  // namespace

std::string pictures_folder(double /*lookup_seconds*/) {
  return user_folder(FOLDERID_Pictures);
}

std::string videos_folder(double /*lookup_seconds*/) {
  return user_folder(FOLDERID_Videos);
}

}  // namespace qv::desktop
