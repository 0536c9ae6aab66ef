// Where pictures and recordings go, on a system of XDG folders: the variable, xdg-user-dir, the
// home folder.

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/desktop/screenshot.h"

extern char** environ;

namespace qv::desktop {
namespace {

bool is_folder(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The XDG rules take a folder only by its absolute path; a relative one is as none.
bool absolute(const std::string& path) {
  return !path.empty() && path[0] == '/';
}

// What `xdg-user-dir NAME` prints, without its newline; empty when it cannot be run, fails or
// has said nothing within `seconds`, when it and whatever it started are stopped.
std::string xdg_user_dir(const char* name, double seconds) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // A group of its own, so that it can be stopped with all it started; and the signals that
  // the window ignores or handles as they are by default for it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  std::string program = "xdg-user-dir";
  std::string folder = name;
  char* argv[] = {program.data(), folder.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return "";
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(seconds));
  std::string text;
  bool ended = false;  // its output came to an end
  while (!ended && text.size() < 4096) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[512];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n > 0) {
      text.append(buf, static_cast<std::size_t>(n));
    } else {
      ended = true;
    }
  }
  close(out[0]);
  if (!ended) kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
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
// Only an absolute path counts, as the XDG rules say: a relative one is as none.
std::string user_folder(const char* name, double lookup_seconds) {
  const char* xdg = std::getenv(("XDG_" + std::string(name) + "_DIR").c_str());
  if (xdg != nullptr && absolute(xdg)) return xdg;
  const std::string named = xdg_user_dir(name, lookup_seconds);
  if (absolute(named) && is_folder(named)) return named;
  return home_folder();
}

}  // namespace

std::string pictures_folder(double lookup_seconds) {
  return user_folder("PICTURES", lookup_seconds);
}

std::string videos_folder(double lookup_seconds) {
  return user_folder("VIDEOS", lookup_seconds);
}

}  // namespace qv::desktop
