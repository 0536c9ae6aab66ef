// The keyboard table: named keys and modifiers to PC keystrokes: a character, or an extended
// key given as its scan code.

#include "platform/core/pc_keys.h"

namespace qv::keys {
namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kCr = 13;
constexpr uint8_t kBs = 8;
constexpr uint8_t kHt = 9;

// PC scan codes of the letter keys, a to z: the codes Alt+letter gives.
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The function keys F1..F10 give 59..68; with Shift 25 more, with Ctrl 35, with Alt 45.
constexpr uint8_t kF1Scan = 59;
constexpr uint8_t kShiftF1 = 84;
constexpr uint8_t kCtrlF1 = 94;
constexpr uint8_t kAltF1 = 104;
// F12 and its Shift, Ctrl and Alt forms, whose codes lie apart from F1..F10's.
constexpr uint8_t kF12Scan = 134, kShiftF12 = 136, kCtrlF12 = 138, kAltF12 = 140;
// Alt+1 .. Alt+0 on the number row, then Alt+- and Alt+=.
constexpr uint8_t kAlt1 = 120;
constexpr uint8_t kAltMinus = 130;
constexpr uint8_t kAltEquals = 131;

// The cursor keys: their plain scan code and the one they give with Ctrl (0: the key has no Ctrl
// code of its own and gives its plain one).
struct CursorKey {
  Key key;
  uint8_t scan;
  uint8_t ctrl_scan;
};
constexpr CursorKey kCursorKeys[] = {
    {Key::kHome, 71, 119}, {Key::kUp, 72, 0},         {Key::kPageUp, 73, 132},
    {Key::kLeft, 75, 115}, {Key::kRight, 77, 116},    {Key::kEnd, 79, 117},
    {Key::kDown, 80, 0},   {Key::kPageDown, 81, 118}, {Key::kInsert, 82, 0},
    {Key::kDelete, 83, 0},
};

// With Num Lock off the keypad's digits are the cursor keys; keypad 5 is none of them.
constexpr Key kKeypadAs[] = {Key::kInsert, Key::kEnd,   Key::kDown, Key::kPageDown, Key::kLeft,
                             Key::kNone,   Key::kRight, Key::kHome, Key::kUp,       Key::kPageUp};

int index_in(Key k, Key first) {
  return static_cast<int>(k) - static_cast<int>(first);
}
bool in_run(Key k, Key first, Key last) {
  return k >= first && k <= last;
}

KeyResult deliver(Keystroke k) {
  return KeyResult{KeyAction::kKeystroke, k};
}
KeyResult extended(int scan) {
  return deliver(key_extended(static_cast<uint8_t>(scan)));
}

}  // namespace

Key letter_key(int ch) {
  if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
  if (ch < 'a' || ch > 'z') return Key::kNone;
  return static_cast<Key>(static_cast<int>(Key::kA) + (ch - 'a'));
}

bool text_counts(Modifiers mods) {
  return !mods.ctrl && !mods.alt;
}

KeyResult map_key_down(Key key, Key position, Modifiers mods) {
  if (key == Key::kF11) return KeyResult{KeyAction::kToggleFullScreen, 0};
  if ((key == Key::kEnter || key == Key::kKeypadEnter) && mods.alt) {
    return KeyResult{KeyAction::kToggleFullScreen, 0};
  }

  switch (key) {
    case Key::kEscape:
      return deliver(key_char(kEsc));
    case Key::kEnter:
    case Key::kKeypadEnter:
      return deliver(key_char(kCr));
    case Key::kBackspace:
      return deliver(key_char(kBs));
    case Key::kTab:
      return deliver(key_char(kHt));
    default:
      break;
  }

  if (in_run(key, Key::kF1, Key::kF10)) {
    const int n = index_in(key, Key::kF1);
    if (mods.alt) return extended(kAltF1 + n);
    if (mods.ctrl) return extended(kCtrlF1 + n);
    if (mods.shift) return extended(kShiftF1 + n);
    return extended(kF1Scan + n);
  }
  if (key == Key::kF12) {
    return extended(mods.alt ? kAltF12 : mods.ctrl ? kCtrlF12 : mods.shift ? kShiftF12 : kF12Scan);
  }

  if (!mods.num_lock && in_run(key, Key::kKeypad0, Key::kKeypad9)) {
    key = kKeypadAs[index_in(key, Key::kKeypad0)];
  } else if (!mods.num_lock && key == Key::kKeypadPeriod) {
    key = Key::kDelete;
  }
  for (const CursorKey& k : kCursorKeys) {
    if (k.key != key) continue;
    return extended(mods.ctrl && k.ctrl_scan != 0 ? k.ctrl_scan : k.scan);
  }

  // Printable keys give their keystroke here only with Ctrl or Alt; otherwise the character
  // comes as text, as the layout types it.
  if (mods.alt) {
    if (in_run(key, Key::kA, Key::kZ)) return extended(kLetterScan[index_in(key, Key::kA)]);
    if (in_run(position, Key::k1, Key::k0)) return extended(kAlt1 + index_in(position, Key::k1));
    if (key == Key::kMinus || position == Key::kMinus) return extended(kAltMinus);
    if (key == Key::kEquals || position == Key::kEquals) return extended(kAltEquals);
    return {};
  }
  if (mods.ctrl && in_run(key, Key::kA, Key::kZ)) {
    return deliver(key_char(static_cast<uint8_t>(index_in(key, Key::kA) + 1)));
  }
  return {};
}

void append_text(std::string_view utf8, std::vector<Keystroke>& out) {
  for (char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) out.push_back(key_char(c));
  }
}

}  // namespace qv::keys
