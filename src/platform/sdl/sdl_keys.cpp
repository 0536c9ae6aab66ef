// The keyboard mapping: SDL key-downs and text input to PC keystrokes: a character, or an
// extended key given as its scan code.

#include "platform/sdl/sdl_keys.h"

namespace qv::sdl {
namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;

// PC scan codes of the letter keys, a to z: the codes Alt+letter gives.
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The function keys F1..F10 give 59..68; with Shift 25 more, with Ctrl 35, with Alt 45.
constexpr uint8_t kF1 = 59;
constexpr uint8_t kShiftF1 = 84;
constexpr uint8_t kCtrlF1 = 94;
constexpr uint8_t kAltF1 = 104;
// F12 and its shifted forms, which only the enhanced keyboard has.
constexpr uint8_t kF12 = 134, kShiftF12 = 136, kCtrlF12 = 138, kAltF12 = 140;
// Alt+1 .. Alt+0 on the number row, then Alt+- and Alt+=.
constexpr uint8_t kAlt1 = 120;
constexpr uint8_t kAltMinus = 130;
constexpr uint8_t kAltEquals = 131;

// The cursor keys: their plain scan code and the one they give with Ctrl (0: the key has no Ctrl
// code of its own and gives its plain one).
struct CursorKey {
  SDL_Keycode sym;
  uint8_t scan;
  uint8_t ctrl_scan;
};
constexpr CursorKey kCursorKeys[] = {
    {SDLK_HOME, 71, 119},  {SDLK_UP, 72, 0},     {SDLK_PAGEUP, 73, 132}, {SDLK_LEFT, 75, 115},
    {SDLK_RIGHT, 77, 116}, {SDLK_END, 79, 117},  {SDLK_DOWN, 80, 0},     {SDLK_PAGEDOWN, 81, 118},
    {SDLK_INSERT, 82, 0},  {SDLK_DELETE, 83, 0},
};

// With Num Lock off the keypad's digits are the cursor keys.
struct KeypadKey {
  SDL_Keycode sym;
  SDL_Keycode as;
};
constexpr KeypadKey kKeypadKeys[] = {
    {SDLK_KP_7, SDLK_HOME},        {SDLK_KP_8, SDLK_UP},       {SDLK_KP_9, SDLK_PAGEUP},
    {SDLK_KP_4, SDLK_LEFT},        {SDLK_KP_6, SDLK_RIGHT},    {SDLK_KP_1, SDLK_END},
    {SDLK_KP_2, SDLK_DOWN},        {SDLK_KP_3, SDLK_PAGEDOWN}, {SDLK_KP_0, SDLK_INSERT},
    {SDLK_KP_PERIOD, SDLK_DELETE},
};

KeyResult deliver(Keystroke k) {
  return KeyResult{KeyAction::kKeystroke, k};
}
KeyResult extended(int scan) {
  return deliver(key_extended(static_cast<uint8_t>(scan)));
}

}  // namespace

bool text_counts(uint16_t mod) {
  return (mod & (KMOD_CTRL | KMOD_ALT)) == 0;
}

KeyResult map_key_down(const SDL_Keysym& key) {
  const bool alt = (key.mod & KMOD_ALT) != 0;
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  SDL_Keycode sym = key.sym;

  if (sym == SDLK_F11) return KeyResult{KeyAction::kToggleFullScreen, 0};
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt) {
    return KeyResult{KeyAction::kToggleFullScreen, 0};
  }

  switch (sym) {
    case SDLK_ESCAPE:
      return deliver(key_char(kEsc));
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return deliver(key_char(kEnter));
    case SDLK_BACKSPACE:
      return deliver(key_char(kBackspace));
    case SDLK_TAB:
      return deliver(key_char(kTab));
    default:
      break;
  }

  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    const int n = static_cast<int>(sym - SDLK_F1);
    if (alt) return extended(kAltF1 + n);
    if (ctrl) return extended(kCtrlF1 + n);
    if (shift) return extended(kShiftF1 + n);
    return extended(kF1 + n);
  }
  if (sym == SDLK_F12) {
    return extended(alt ? kAltF12 : ctrl ? kCtrlF12 : shift ? kShiftF12 : kF12);
  }

  if ((key.mod & KMOD_NUM) == 0) {
    for (const KeypadKey& k : kKeypadKeys) {
      if (k.sym == sym) {
        sym = k.as;
        break;
      }
    }
  }
  for (const CursorKey& k : kCursorKeys) {
    if (k.sym != sym) continue;
    return extended(ctrl && k.ctrl_scan != 0 ? k.ctrl_scan : k.scan);
  }

  // Printable keys give their keystroke here only with Ctrl or Alt; otherwise the character
  // comes as text input, as the layout types it.
  if (alt) {
    if (sym >= SDLK_a && sym <= SDLK_z) return extended(kLetterScan[sym - SDLK_a]);
    // The digits sit on the number row on every layout, though some type them shifted, so the
    // key's position names them here.
    if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_0) {
      return extended(kAlt1 + (key.scancode - SDL_SCANCODE_1));
    }
    if (sym == SDLK_MINUS || key.scancode == SDL_SCANCODE_MINUS) return extended(kAltMinus);
    if (sym == SDLK_EQUALS || key.scancode == SDL_SCANCODE_EQUALS) return extended(kAltEquals);
    return {};
  }
  if (ctrl && sym >= SDLK_a && sym <= SDLK_z) {
    return deliver(key_char(static_cast<uint8_t>(sym - SDLK_a + 1)));
  }
  return {};
}

std::vector<Keystroke> map_text(std::string_view utf8, uint16_t mod) {
  std::vector<Keystroke> keys;
  if (!text_counts(mod)) return keys;
  for (char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes of characters beyond ASCII are all 0x80 or above and are passed over.
    if (c >= 0x20 && c < 0x7F) keys.push_back(key_char(c));
  }
  return keys;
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
      const std::vector<Keystroke> typed = map_text(utf8, KMOD_NONE);
      out.insert(out.end(), typed.begin(), typed.end());
    }
    return;
  }
  const std::vector<Keystroke> typed = map_text(utf8, mod_);
  out.insert(out.end(), typed.begin(), typed.end());
}

void KeyboardReader::flush(std::vector<Keystroke>& out) {
  if (!pending_) return;
  pending_ = false;
  out.push_back(pending_key_);
}

}  // namespace qv::sdl
