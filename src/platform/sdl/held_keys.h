// held_keys.h: keys already held down when the window gets the keyboard, told apart from keys
// pressed while it has it, from the X server's own events. Platform-internal.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <bitset>

#include "platform/core/internal.h"

namespace qv::sdl {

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
  std::bitset<256> held_;  // by X key code; on Windows, by virtual key: the keys pressed here
  bool focus_arrived_ = false;
  bool last_press_held_ = false;
};

}  // namespace qv::sdl
