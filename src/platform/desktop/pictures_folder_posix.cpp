// Where pictures go, on a system of XDG folders: the variable, xdg-user-dir, the home folder.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/desktop/screenshot.h"

namespace qv::desktop {
namespace {

bool is_folder(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What `xdg-user-dir NAME` prints, without its newline; empty when it cannot be run.
std::string xdg_user_dir(const std::string& name) {
  std::FILE* p = popen(("xdg-user-dir " + name + " 2>/dev/null </dev/null").c_str(), "r");
  if (p == nullptr) return "";
  std::string out;
  char buf[512];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (pclose(p) != 0) return "";
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::string home_folder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  return ".";
}

// The user's folder of a kind: $XDG_<NAME>_DIR, else what xdg-user-dir names, else home.
std::string user_folder(const std::string& name) {
  const char* xdg = std::getenv(("XDG_" + name + "_DIR").c_str());
  if (xdg != nullptr && xdg[0] != '\0') return xdg;
  const std::string named = xdg_user_dir(name);
  if (is_folder(named)) return named;
  return home_folder();
}

}  // namespace

std::string pictures_folder() {
  return user_folder("PICTURES");
}

std::string videos_folder() {
  return user_folder("VIDEOS");
}

}  // namespace qv::desktop
