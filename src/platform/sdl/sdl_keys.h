// sdl_keys.h: the PC keyboard as the program knows it, made from SDL's key and text events. A
// keystroke is one character or an extended key (0, then its PC scan code). SDL's keys are
// named as the shared table (platform/core/pc_keys.h) knows them and mapped there. Pure functions
// of the event and the modifiers held, so the mapping can be checked without a display.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/pc_keys.h"

namespace qv::sdl {

using KeyAction = keys::KeyAction;
using KeyResult = keys::KeyResult;

// What a key-down gives, with the modifiers held at that moment (SDL_Keymod bits).
KeyResult map_key_down(const SDL_Keysym& key);

// Whether text input counts while these modifiers are held: not while Ctrl or Alt is, since
// then the key-down alone gives the keystroke.
bool text_counts(uint16_t mod);

// The window's key and text events, in the order they come, made into keystrokes. A text event
// belongs to the key-down just before it and counts with that key's modifiers. The right Alt
// key is AltGr on many layouts, where it types characters of its own ("[" is AltGr+8 on a
// German keyboard): a key pressed with it waits for its text, and when that text is not the
// key's own character the text is what was typed; otherwise it is the Alt key.
class KeyboardReader {
 public:
  // Appends what a key-down gives to `out`; returns kToggleFullScreen for the window's keys.
  KeyAction key_down(const SDL_Keysym& key, std::vector<Keystroke>& out);
  void key_up(const SDL_Keysym& key) { mod_ = key.mod; }
  void text(std::string_view utf8, std::vector<Keystroke>& out);
  // After the last event of a batch: a right-Alt key that typed nothing is the Alt key.
  void flush(std::vector<Keystroke>& out);

 private:
  uint16_t mod_ = 0;  // modifiers at the last key event
  bool pending_ = false;
  Keystroke pending_key_ = 0;
  SDL_Keycode pending_sym_ = 0;
};

}  // namespace qv::sdl
