// pc_keys.h: the PC keyboard as the program knows it, made from keys named independently of the
// event system that reports them. The window's SDL events and the page's DOM events are both
// turned into these names and then into keystrokes by the one table here, so that every key
// gives the same keystroke in the window and on the page. Platform-internal.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"

namespace qv::keys {

// The keys that give a keystroke or an action of their own. Runs of keys (F1..F12, the
// keypad digits, the letters, the number row) are contiguous, in that order.
enum class Key : uint8_t {
  kNone,  // a modifier, or a key the table has nothing for
  kEscape,
  kEnter,
  kKeypadEnter,
  kBackspace,
  kTab,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPageUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPageDown,
  kInsert,
  kDelete,
  kKeypad0,
  kKeypad1,
  kKeypad2,
  kKeypad3,
  kKeypad4,
  kKeypad5,
  kKeypad6,
  kKeypad7,
  kKeypad8,
  kKeypad9,
  kKeypadPeriod,
  kA,
  kB,
  kC,
  kD,
  kE,
  kF,
  kG,
  kH,
  kI,
  kJ,
  kK,
  kL,
  kM,
  kN,
  kO,
  kP,
  kQ,
  kR,
  kS,
  kT,
  kU,
  kV,
  kW,
  kX,
  kY,
  kZ,
  k1,  // the number row, 1 to 9 and then 0
  k2,
  k3,
  k4,
  k5,
  k6,
  k7,
  k8,
  k9,
  k0,
  kMinus,
  kEquals,
};

// The letter key a..z (either case), or kNone.
Key letter_key(int ch);

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool num_lock = true;
};

enum class KeyAction {
  kNone,              // nothing for the program: a modifier, a key with no PC code, or a
                      // printable character, which arrives as text instead
  kKeystroke,         // deliver `key`
  kToggleFullScreen,  // Alt+Enter or F11: the display's own key, never delivered
};

struct KeyResult {
  KeyAction action = KeyAction::kNone;
  Keystroke key = 0;
};

// What a key-down gives. `key` names the key as the keyboard layout labels it (letters, minus
// and equals by what they type); `position` names the key found at that place on a US layout,
// which is what the number row is known by with Alt, since some layouts type its digits
// shifted.
KeyResult map_key_down(Key key, Key position, Modifiers mods);

// Whether typed text counts while these modifiers are held: not while Ctrl or Alt is, since
// then the key-down alone gives the keystroke.
bool text_counts(Modifiers mods);

// Appends the keystrokes of typed text to `out`: its printable ASCII characters, in order.
// Bytes of characters beyond ASCII are passed over.
void append_text(std::string_view utf8, std::vector<Keystroke>& out);

}  // namespace qv::keys
