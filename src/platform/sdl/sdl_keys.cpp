// The keyboard mapping: SDL key-downs and text input named as the shared table knows them and
// made into PC keystrokes there; the right Alt key's double role is sorted out here.

#include "platform/sdl/sdl_keys.h"

namespace qv::sdl {
namespace {

using keys::Key;

// SDL's keys that have a name of their own in the table, by their key code.
struct Named {
  SDL_Keycode sym;
  Key key;
};
constexpr Named kNamed[] = {
    {SDLK_ESCAPE, Key::kEscape},
    {SDLK_RETURN, Key::kEnter},
    {SDLK_KP_ENTER, Key::kKeypadEnter},
    {SDLK_BACKSPACE, Key::kBackspace},
    {SDLK_TAB, Key::kTab},
    {SDLK_F11, Key::kF11},
    {SDLK_F12, Key::kF12},
    {SDLK_HOME, Key::kHome},
    {SDLK_UP, Key::kUp},
    {SDLK_PAGEUP, Key::kPageUp},
    {SDLK_LEFT, Key::kLeft},
    {SDLK_RIGHT, Key::kRight},
    {SDLK_END, Key::kEnd},
    {SDLK_DOWN, Key::kDown},
    {SDLK_PAGEDOWN, Key::kPageDown},
    {SDLK_INSERT, Key::kInsert},
    {SDLK_DELETE, Key::kDelete},
    {SDLK_KP_0, Key::kKeypad0},
    {SDLK_KP_PERIOD, Key::kKeypadPeriod},
    {SDLK_MINUS, Key::kMinus},
    {SDLK_EQUALS, Key::kEquals},
};

Key offset(Key first, int n) {
  return static_cast<Key>(static_cast<int>(first) + n);
}

// The key as the layout labels it.
Key key_of(SDL_Keycode sym) {
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return offset(Key::kF1, static_cast<int>(sym - SDLK_F1));
  // SDL's keypad codes run 1..9 and then 0.
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) {
    return offset(Key::kKeypad1, static_cast<int>(sym - SDLK_KP_1));
  }
  if (sym >= SDLK_a && sym <= SDLK_z) return keys::letter_key(static_cast<int>(sym));
  for (const Named& n : kNamed) {
    if (n.sym == sym) return n.key;
  }
  return Key::kNone;
}

// The key at this place on a US layout, for the number row, minus and equals.
Key position_of(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) {
    return offset(Key::k1, static_cast<int>(code - SDL_SCANCODE_1));
  }
  if (code == SDL_SCANCODE_MINUS) return Key::kMinus;
  if (code == SDL_SCANCODE_EQUALS) return Key::kEquals;
  return Key::kNone;
}

keys::Modifiers modifiers_of(uint16_t mod) {
  keys::Modifiers m;
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  m.alt = (mod & KMOD_ALT) != 0;
  m.num_lock = (mod & KMOD_NUM) != 0;
  return m;
}

}  // namespace

bool text_counts(uint16_t mod) {
  return keys::text_counts(modifiers_of(mod));
}

KeyResult map_key_down(const SDL_Keysym& key) {
  return keys::map_key_down(key_of(key.sym), position_of(key.scancode), modifiers_of(key.mod));
}

KeyAction KeyboardReader::key_down(const SDL_Keysym& key, std::vector<Keystroke>& out) {
  flush(out);
  mod_ = key.mod;
  const KeyResult r = map_key_down(key);
  if (r.action != KeyAction::kKeystroke) return r.action;
  const bool right_alt_only = (key.mod & KMOD_RALT) != 0 && (key.mod & KMOD_LALT) == 0;
  if (right_alt_only && key.sym >= 0x20 && key.sym < 0x7F) {
    pending_ = true;
    pending_key_ = r.key;
    pending_sym_ = key.sym;
  } else {
    out.push_back(r.key);
  }
  return r.action;
}

void KeyboardReader::text(std::string_view utf8, std::vector<Keystroke>& out) {
  if (pending_) {
    pending_ = false;
    const auto first = utf8.empty() ? 0 : static_cast<unsigned char>(utf8.front());
    const int own = pending_sym_;  // letters' key codes are lower case
    const bool own_character = first == own || (first >= 'A' && first <= 'Z' && first + 32 == own);
    if (own_character) {
      out.push_back(pending_key_);
    } else {
      keys::append_text(utf8, out);  // AltGr's own character: text, whatever Ctrl and Alt say
    }
    return;
  }
  if (text_counts(mod_)) keys::append_text(utf8, out);
}

void KeyboardReader::flush(std::vector<Keystroke>& out) {
  if (!pending_) return;
  pending_ = false;
  out.push_back(pending_key_);
}

}  // namespace qv::sdl
