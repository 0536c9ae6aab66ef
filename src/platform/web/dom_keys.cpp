// The page's keyboard: DOM key names to the shared keyboard table. A printable character
// typed without Ctrl or Alt is text, as the layout types it; every other key is named by its
// place (`code`), except letters, minus and equals, which are named by what the layout types,
// as in the window.

#include "platform/web/dom_keys.h"

namespace qv::web {
namespace {

using keys::Key;

struct Named {
  std::string_view code;
  Key key;
};
constexpr Named kNamed[] = {
    {"Escape", Key::kEscape},
    {"Enter", Key::kEnter},
    {"NumpadEnter", Key::kKeypadEnter},
    {"Backspace", Key::kBackspace},
    {"Tab", Key::kTab},
    {"F1", Key::kF1},
    {"F2", Key::kF2},
    {"F3", Key::kF3},
    {"F4", Key::kF4},
    {"F5", Key::kF5},
    {"F6", Key::kF6},
    {"F7", Key::kF7},
    {"F8", Key::kF8},
    {"F9", Key::kF9},
    {"F10", Key::kF10},
    {"F11", Key::kF11},
    {"F12", Key::kF12},
    {"Home", Key::kHome},
    {"ArrowUp", Key::kUp},
    {"PageUp", Key::kPageUp},
    {"ArrowLeft", Key::kLeft},
    {"ArrowRight", Key::kRight},
    {"End", Key::kEnd},
    {"ArrowDown", Key::kDown},
    {"PageDown", Key::kPageDown},
    {"Insert", Key::kInsert},
    {"Delete", Key::kDelete},
    {"Numpad0", Key::kKeypad0},
    {"Numpad1", Key::kKeypad1},
    {"Numpad2", Key::kKeypad2},
    {"Numpad3", Key::kKeypad3},
    {"Numpad4", Key::kKeypad4},
    {"Numpad5", Key::kKeypad5},
    {"Numpad6", Key::kKeypad6},
    {"Numpad7", Key::kKeypad7},
    {"Numpad8", Key::kKeypad8},
    {"Numpad9", Key::kKeypad9},
    {"NumpadDecimal", Key::kKeypadPeriod},
};

// The single printable ASCII character `key` stands for, or 0.
char printable(std::string_view key) {
  if (key.size() != 1) return 0;
  const auto c = static_cast<unsigned char>(key.front());
  return c >= 0x20 && c < 0x7F ? static_cast<char>(c) : 0;
}

Key key_of(const DomKeyDown& e) {
  for (const Named& n : kNamed) {
    if (n.code == e.code) return n.key;
  }
  const char c = printable(e.key);
  if (const Key letter = keys::letter_key(c); letter != Key::kNone) return letter;
  if (c == '-') return Key::kMinus;
  if (c == '=') return Key::kEquals;
  // A layout (or Option on some keyboards) that types no ASCII character on a letter key:
  // the key is known by its place.
  if (c == 0 && e.code.size() == 4 && e.code.substr(0, 3) == "Key") {
    return keys::letter_key(e.code[3]);
  }
  return Key::kNone;
}

Key position_of(std::string_view code) {
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
    const int digit = code[5] - '0';
    return static_cast<Key>(static_cast<int>(Key::k1) + (digit == 0 ? 9 : digit - 1));
  }
  if (code == "Minus") return Key::kMinus;
  if (code == "Equal") return Key::kEquals;
  return Key::kNone;
}

// For each key named by its place, the characters it types without and with Shift where no
// key has a third character: a character typed with Ctrl and Alt that is one of these is the
// key's own, not AltGr's. Letters are left out: a letter is never AltGr's own character.
struct PlainKey {
  std::string_view code;  // the page's name for the key's place
  char plain;
  char shifted;
};
constexpr PlainKey kPlainKeys[] = {
    {"Digit1", '1', '!'},       {"Digit2", '2', '@'},     {"Digit3", '3', '#'},
    {"Digit4", '4', '$'},       {"Digit5", '5', '%'},     {"Digit6", '6', '^'},
    {"Digit7", '7', '&'},       {"Digit8", '8', '*'},     {"Digit9", '9', '('},
    {"Digit0", '0', ')'},       {"Minus", '-', '_'},      {"Equal", '=', '+'},
    {"Space", ' ', ' '},        {"Backquote", '`', '~'},  {"BracketLeft", '[', '{'},
    {"BracketRight", ']', '}'}, {"Backslash", '\\', '|'}, {"Semicolon", ';', ':'},
    {"Quote", '\'', '"'},       {"Comma", ',', '<'},      {"Period", '.', '>'},
    {"Slash", '/', '?'},
};

bool plain_character(std::string_view code, char c) {
  for (const PlainKey& k : kPlainKeys) {
    if (k.code == code) return c == k.plain || c == k.shifted;
  }
  return false;
}

}  // namespace

DomKeyResult map_dom_key_down(const DomKeyDown& e) {
  DomKeyResult r;
  // Meta (the Command or Windows key) belongs to the system and the browser.
  if (e.meta) return r;

  const Key key = key_of(e);
  const Key position = position_of(e.code);
  const char typed = printable(e.key);

  keys::Modifiers mods;
  mods.shift = e.shift;
  mods.ctrl = e.ctrl;
  mods.alt = e.alt;
  // The browser tells Num Lock by what a keypad key types: a digit or the decimal point with
  // it on, a cursor key's name with it off.
  if (key >= Key::kKeypad0 && key <= Key::kKeypadPeriod) mods.num_lock = typed != 0;

  // AltGr, on layouts that have it, is reported as Ctrl and Alt together by some systems while
  // it types a character of its own ("[" is AltGr+8 on a German keyboard): that character is
  // what was typed, not an Alt key.
  const bool alt_gr_text = e.ctrl && e.alt && typed != 0 && keys::letter_key(typed) == Key::kNone &&
                           !plain_character(e.code, typed);

  if (!alt_gr_text) {
    const keys::KeyResult k = keys::map_key_down(key, position, mods);
    r.action = k.action;
    if (k.action == keys::KeyAction::kToggleFullScreen && e.repeat)
      r.action = keys::KeyAction::kNone;
    if (k.action == keys::KeyAction::kKeystroke) r.keystrokes.push_back(k.key);
    if (k.action != keys::KeyAction::kNone) {
      r.prevent_default = !e.ctrl;
      return r;
    }
  }
  if (typed != 0 && (alt_gr_text || keys::text_counts(mods))) {
    keys::append_text(e.key, r.keystrokes);
    r.prevent_default = !e.ctrl || alt_gr_text;
  }
  return r;
}

}  // namespace qv::web
