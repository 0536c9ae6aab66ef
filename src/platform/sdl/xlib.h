// xlib.h: what the window backend does about the machine around it, through Xlib (and the
// libraries' own hooks) where SDL leaves it to us. A lost connection to the X display ends the
// program at once with one message; the libraries' own messages stay off the terminal (our own
// and SDL's reasons for a failure are what the user reads); a failure to reach the display or
// to draw on it is put in words of the cause that was found; the title is set in a way that
// needs no free descriptor; and keys already held down when the window gets the keyboard are
// told apart from keys pressed while it has it. Platform-internal.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/internal.h"
#include "platform/picture/scaler.h"

namespace qv::sdl {

// From here on a broken connection to the X display (its server gone, the window's client
// killed) ends the process with a message on standard error and status 1, tearing nothing
// down over the dead connection. Called once the video system has started.
void watch_display_connection();
// The descriptor of the window's X connection, or -1 when it has none (another video driver).
int display_fd(SDL_Window* window);
// The window's size as the X server has it at this moment, asked for by a round trip, so that a
// size made from outside shows before SDL has read its event; false where the window is no X
// window or the server gave no answer.
bool server_window_size(SDL_Window* window, int* w, int* h);
// While it lives, the X server of the window's display takes requests from our connection
// alone: nothing from outside changes the window meanwhile. Kept for as short a time as can
// be, since every other client waits; nothing where the window is no X window.
class ServerGrab {
 public:
  explicit ServerGrab(SDL_Window* window);
  ~ServerGrab();
  ServerGrab(const ServerGrab&) = delete;
  ServerGrab& operator=(const ServerGrab&) = delete;

 private:
  Display* display_ = nullptr;
};

// Keeps SDL's log and the messages of the X, Wayland and sound libraries off the terminal.
// Called before the video or the audio system starts.
void quiet_libraries();

// Why no window system could be used, as far as can be found out: no descriptor free for a
// connection, a display named by DISPLAY that does not answer; else `fallback`.
std::string display_failure(const std::string& fallback);

// Why no renderer could draw in the window: a screen depth none can use, or one that only GL
// can; else `fallback`.
std::string renderer_failure(SDL_Window* window, const std::string& fallback);

// Sets the window's title with plain Latin-1 properties, which need no locale files (and so
// no free descriptor, where SDL's own title setting quietly fails without one).
void set_title(SDL_Window* window, const char* title);

// The keys physically held down when the window gets the keyboard. Their key-downs, until
// they are let go, are not keystrokes: only keys pressed while the window has the keyboard
// count. Read from the window system's own events (SDL_SYSWMEVENT), in the order the server
// sent them: the focus arriving, the keys down at that moment, and each key press and release
// with its X key code.
class HeldKeys {
 public:
  void enable();
  // A window-system event, before the key event SDL makes of it.
  void system_event(const SDL_SysWMmsg* msg);
  // Whether the key-down SDL made of the last key press is one of a held key.
  bool take_press_held() {
    const bool held = last_press_held_;
    last_press_held_ = false;
    return held;
  }

 private:
  std::bitset<256> held_;  // by X key code
  bool focus_arrived_ = false;
  bool last_press_held_ = false;
};

// Memory of `bytes` shared with the X server of `display` and attached on both sides, in *shm;
// false where the server cannot attach it (*shm then holds no memory; its shmid is the
// segment's, already removed, or -1 where none could be made).
bool attach_shared_memory(Display* display, std::size_t bytes, XShmSegmentInfo* shm);

// An image in memory shared with the X server, drawn into an SDL window's X window by our own
// requests. Each rectangle sent is its own image within that memory, its rows side by side, so
// that the pixels a present writes and the server then reads lie together rather than a
// window's row apart. Only where the window is an X window of a 24-bit true- or direct-colour
// visual (0xRRGGBB in 32-bit pixels) on a server that can attach our memory; elsewhere make() fails
// and the window's framebuffer of SDL is used instead.
class SharedImage {
 public:
  SharedImage() = default;
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;
  ~SharedImage() { drop(); }
  // Memory for w x h pixels, for `window`; false (and none) where it cannot be had. A server
  // that once refused to attach is not asked again.
  bool make(SDL_Window* window, int w, int h);
  // The same for an X window of our own connection.
  bool make(Display* display, Window window, int w, int h);
  void drop();
  bool ready() const { return pixels_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Takes a frame into `picture` (made with set_packed_output for this image's size) and sends
  // the rectangles that changed, packed; the whole output where `whole` asks for it or they do
  // not fit. Where the window is not `shown`, the frame only goes into the picture.
  void present(picture::SoftwarePicture& picture, const Frame& frame, bool shown, bool whole);
  // The whole output of `picture`: the bars and the picture.
  void send_whole(picture::SoftwarePicture& picture);

 private:
  // Sends the w x h pixels that start `at` pixels into the memory, rows w pixels apart, to
  // (x, y) of the window.
  void put(std::size_t at, int x, int y, int w, int h);
  // Waits until the server has read all that was sent, so that the memory may be written again.
  void finish();

  Display* display_ = nullptr;
  Window window_ = 0;
  GC gc_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  uint32_t* pixels_ = nullptr;
  std::size_t room_ = 0;
  int width_ = 0, height_ = 0;
  bool refused_ = false;
  std::vector<FrameRect> sent_;  // the rectangles of the last present
  std::vector<std::size_t> at_;  // where each of them starts in the memory
};

}  // namespace qv::sdl
