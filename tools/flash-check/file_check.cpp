// A file through ffmpeg: ffprobe for the picture's size, ffmpeg for its frames as raw RGB on a
// pipe, each one handed to the check. Both run without a shell, their messages kept off the
// terminal and shown, made safe, in ours.

#include "tools/flash-check/file_check.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/shown.h"

extern char** environ;

namespace qv::flash {
namespace {

struct Output {
  std::string err;  // its last line on standard error
  int status = 0;   // its exit status, or -1 when a signal ended it
};

std::string last_line(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const std::size_t nl = text.rfind('\n');
  return nl == std::string::npos ? text : text.substr(nl + 1);
}

// Runs a tool with its standard output on a pipe (handed to `take` chunk by chunk), standard
// input empty and standard error into a temporary file.
template <class Take>
Output run_tool(const std::vector<std::string>& args, Take&& take) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), std::fclose);
  int pipe_fds[2];
  if (!err || pipe(pipe_fds) != 0) throw FileError("cannot make a pipe for " + args[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fileno(err.get()), STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (spawned != 0) {
    close(pipe_fds[0]);
    if (spawned == ENOENT) {
      throw FileError(args[0] + " is needed to read files (Debian package ffmpeg)");
    }
    throw FileError("cannot run " + args[0] + ": " + std::strerror(spawned));
  }
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = read(pipe_fds[0], buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    take(buffer.data(), static_cast<std::size_t>(n));
  }
  close(pipe_fds[0]);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  Output o;
  o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  std::string text;
  std::rewind(err.get());
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, err.get())) > 0) text.append(chunk, got);
  o.err = last_line(text);
  return o;
}

std::string cannot_decode(const std::string& path, const Output& o) {
  std::string text = "cannot decode '" + shown(path) + "' as a video, GIF or animated PNG";
  if (!o.err.empty()) text += " (ffmpeg: " + shown(o.err) + ")";
  return text;
}

}  // namespace

Report check_file(const std::string& path, const FileSettings& settings, int* width, int* height) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    throw FileError("cannot read '" + shown(path) + "': " + std::strerror(errno));
  }
  if (S_ISDIR(st.st_mode)) throw FileError("'" + shown(path) + "' is a folder, not a file");
  if (access(path.c_str(), R_OK) != 0) {
    throw FileError("cannot read '" + shown(path) + "': " + std::strerror(errno));
  }
  // The file: protocol takes the name as it is, whatever it begins with or holds.
  const std::string input = "file:" + path;

  std::string size;
  const Output probe =
      run_tool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                "stream=width,height", "-of", "csv=p=0:s=x", input},
               [&size](const char* data, std::size_t n) {
                 if (size.size() < 256) size.append(data, n);
               });
  int w = 0, h = 0;
  if (probe.status != 0 || std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
    throw FileError(cannot_decode(path, probe));
  }
  *width = w;
  *height = h;

  Settings s;
  s.width = w;
  s.height = h;
  s.refresh_hz = settings.refresh_hz;
  s.shown_width = settings.shown_width;
  s.shown_height = settings.shown_height;
  Checker checker(s);  // a size or rate it cannot take stops here, before decoding

  char rate[32];
  std::snprintf(rate, sizeof rate, "fps=%.6g", settings.refresh_hz);
  const std::size_t frame_bytes = static_cast<std::size_t>(w) * h * 3;
  std::vector<uint8_t> frame;
  frame.reserve(frame_bytes);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(w) * h);
  int64_t frames = 0;
  const Output decode =
      run_tool({"ffmpeg", "-nostdin", "-v", "error", "-i", input, "-map", "0:v:0", "-vf", rate,
                "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"},
               [&](const char* data, std::size_t n) {
                 while (n > 0) {
                   const std::size_t part = std::min(n, frame_bytes - frame.size());
                   frame.insert(frame.end(), data, data + part);
                   data += part;
                   n -= part;
                   if (frame.size() < frame_bytes) break;
                   for (std::size_t p = 0; p < pixels.size(); ++p) {
                     pixels[p] = uint32_t{frame[3 * p]} << 16 | uint32_t{frame[3 * p + 1]} << 8 |
                                 frame[3 * p + 2];
                   }
                   checker.add_frame(pixels.data(), w);
                   ++frames;
                   frame.clear();
                 }
               });
  if (decode.status != 0 || frames == 0) throw FileError(cannot_decode(path, decode));
  return checker.report();
}

}  // namespace qv::flash
