// The page's keyboard: DOM key-downs become the PC keystrokes getch hands out, the same as the
// window gives for the same keys, and the browser keeps its own shortcuts.

#include "platform/web/dom_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/sdl_keys.h"

namespace qv::test {
namespace {

using keys::KeyAction;

enum Mods : unsigned { kPlain = 0, kShift = 1, kCtrl = 2, kAlt = 4, kMeta = 8 };

web::DomKeyDown dom(const char* code, const char* key, unsigned mods) {
  web::DomKeyDown e;
  e.code = code;
  e.key = key;
  e.shift = (mods & kShift) != 0;
  e.ctrl = (mods & kCtrl) != 0;
  e.alt = (mods & kAlt) != 0;
  e.meta = (mods & kMeta) != 0;
  return e;
}

// What getch gives for keystrokes: characters, or 0 and the scan code.
std::vector<int> getch_view(const std::vector<Keystroke>& keystrokes) {
  KeyQueue q;
  for (Keystroke k : keystrokes) q.push(k);
  std::vector<int> out;
  while (!q.empty()) out.push_back(q.take());
  return out;
}

TEST(DomKeys, KeyDownsGiveThePcKeystrokes) {
  struct Case {
    const char* name;
    const char* code;
    const char* key;
    unsigned mods;
    std::vector<int> getch;  // empty: nothing delivered
    bool prevent_default;
  };
  const Case cases[] = {
      {"Esc", "Escape", "Escape", kPlain, {27}, true},
      {"Enter", "Enter", "Enter", kPlain, {13}, true},
      {"keypad Enter", "NumpadEnter", "Enter", kPlain, {13}, true},
      {"Backspace stays on the page", "Backspace", "Backspace", kPlain, {8}, true},
      {"Tab does not move the focus", "Tab", "Tab", kPlain, {9}, true},
      {"a letter is text", "KeyA", "a", kPlain, {'a'}, true},
      {"shifted, as the layout types it", "KeyA", "A", kShift, {'A'}, true},
      {"? on a US layout", "Slash", "?", kShift, {'?'}, true},
      {"space does not scroll the page", "Space", " ", kPlain, {' '}, true},
      {"a French layout's digit key types &", "Digit1", "&", kPlain, {'&'}, true},
      {"Home", "Home", "Home", kPlain, {0, 71}, true},
      {"Up", "ArrowUp", "ArrowUp", kPlain, {0, 72}, true},
      {"Alt+Left is Left, not the browser's Back", "ArrowLeft", "ArrowLeft", kAlt, {0, 75}, true},
      {"Ctrl+Left", "ArrowLeft", "ArrowLeft", kCtrl, {0, 115}, false},
      {"Ctrl+PgUp, and the browser's tab switch", "PageUp", "PageUp", kCtrl, {0, 132}, false},
      {"F1", "F1", "F1", kPlain, {0, 59}, true},
      {"F5 is 63, not a reload", "F5", "F5", kPlain, {0, 63}, true},
      {"Shift+F1", "F1", "F1", kShift, {0, 84}, true},
      {"Ctrl+F1", "F1", "F1", kCtrl, {0, 94}, false},
      {"Alt+F10", "F10", "F10", kAlt, {0, 113}, true},
      {"F12", "F12", "F12", kPlain, {0, 134}, true},
      {"Ctrl+A, and the browser's select all", "KeyA", "a", kCtrl, {1}, false},
      {"Ctrl+Shift+Z", "KeyZ", "Z", kCtrl | kShift, {26}, false},
      {"Alt+A is its scan code only", "KeyA", "a", kAlt, {0, 30}, true},
      {"Alt+Q on a French layout is Alt+A", "KeyQ", "a", kAlt, {0, 30}, true},
      {"Alt on a letter key typing no ASCII: by its place",
       "KeyA",
       "\xd1\x84",
       kAlt,
       {0, 30},
       true},
      {"Alt+3 is 122, not also the text 3", "Digit3", "3", kAlt, {0, 122}, true},
      {"Alt+0", "Digit0", "0", kAlt, {0, 129}, true},
      {"Alt on a French digit key: by its place", "Digit1", "&", kAlt, {0, 120}, true},
      {"Alt+-", "Minus", "-", kAlt, {0, 130}, true},
      {"Alt+=", "Equal", "=", kAlt, {0, 131}, true},
      {"AltGr+8 on a German layout, as Ctrl+Alt: [", "Digit8", "[", kCtrl | kAlt, {'['}, true},
      {"Ctrl+Alt+1 is still Alt+1", "Digit1", "1", kCtrl | kAlt, {0, 120}, false},
      {"Shift alone", "ShiftLeft", "Shift", kShift, {}, false},
      {"a character beyond ASCII", "Digit2", "\xc3\xa9", kPlain, {}, false},
      {"Meta belongs to the system", "KeyR", "r", kMeta, {}, false},
      {"Alt+/ has no PC code", "Slash", "/", kAlt, {}, false},
  };
  for (const Case& c : cases) {
    const web::DomKeyResult r = web::map_dom_key_down(dom(c.code, c.key, c.mods));
    EXPECT_NE(r.action, KeyAction::kToggleFullScreen) << c.name;
    EXPECT_EQ(getch_view(r.keystrokes), c.getch) << c.name;
    EXPECT_EQ(r.prevent_default, c.prevent_default) << c.name;
  }
}

// The browser tells Num Lock by what a keypad key types. Without it every key of the keypad
// is named as its cursor key and gives that key's scan code, and 5 gives nothing and leaves the
// browser its default; with it the digits and the point are text.
TEST(DomKeys, TheKeypadWithoutNumLockIsTheCursorBlock) {
  struct Case {
    const char* code;
    const char* key;         // what the browser names it without Num Lock
    const char* typed;       // and what it types with Num Lock
    std::vector<int> getch;  // without Num Lock; empty: nothing delivered
  };
  const Case cases[] = {
      {"Numpad0", "Insert", "0", {0, 82}},       {"Numpad1", "End", "1", {0, 79}},
      {"Numpad2", "ArrowDown", "2", {0, 80}},    {"Numpad3", "PageDown", "3", {0, 81}},
      {"Numpad4", "ArrowLeft", "4", {0, 75}},    {"Numpad5", "Clear", "5", {}},
      {"Numpad6", "ArrowRight", "6", {0, 77}},   {"Numpad7", "Home", "7", {0, 71}},
      {"Numpad8", "ArrowUp", "8", {0, 72}},      {"Numpad9", "PageUp", "9", {0, 73}},
      {"NumpadDecimal", "Delete", ".", {0, 83}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const web::DomKeyResult off = web::map_dom_key_down(dom(c.code, c.key, kPlain));
    EXPECT_EQ(getch_view(off.keystrokes), c.getch) << "without Num Lock";
    EXPECT_EQ(off.prevent_default, !c.getch.empty()) << "without Num Lock";
    const web::DomKeyResult on = web::map_dom_key_down(dom(c.code, c.typed, kPlain));
    EXPECT_EQ(getch_view(on.keystrokes), std::vector<int>{c.typed[0]}) << "with Num Lock";
    EXPECT_TRUE(on.prevent_default) << "with Num Lock";
  }
}

TEST(DomKeys, FullScreenKeysAreThePagesOwn) {
  struct Case {
    const char* name;
    const char* code;
    unsigned mods;
  };
  const Case cases[] = {{"F11", "F11", kPlain},
                        {"Shift+F11", "F11", kShift},
                        {"Alt+Enter", "Enter", kAlt},
                        {"Alt+keypad Enter", "NumpadEnter", kAlt}};
  for (const Case& c : cases) {
    web::DomKeyDown e = dom(c.code, c.code, c.mods);
    const web::DomKeyResult r = web::map_dom_key_down(e);
    EXPECT_EQ(r.action, KeyAction::kToggleFullScreen) << c.name;
    EXPECT_TRUE(r.keystrokes.empty()) << c.name;
    EXPECT_TRUE(r.prevent_default) << c.name;
    // Held down, the key does not toggle again and again.
    e.repeat = true;
    EXPECT_EQ(web::map_dom_key_down(e).action, KeyAction::kNone) << c.name;
  }
}

// The same key pressed in the window and on the page gives the same keystrokes: each key as SDL
// and as the DOM report it on a US layout, with each set of modifiers.
TEST(DomKeys, TheWindowAndThePageAgree) {
  struct Key {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    const char* code;
    const char* key;   // unshifted, as a US layout types it
    const char* text;  // the window's text event for it without modifiers, or ""
  };
  std::vector<Key> all = {
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, "Escape", "Escape", ""},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, "Enter", "Enter", ""},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, "NumpadEnter", "Enter", ""},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, "Backspace", "Backspace", ""},
      {SDLK_TAB, SDL_SCANCODE_TAB, "Tab", "Tab", ""},
      {SDLK_HOME, SDL_SCANCODE_HOME, "Home", "Home", ""},
      {SDLK_UP, SDL_SCANCODE_UP, "ArrowUp", "ArrowUp", ""},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, "PageUp", "PageUp", ""},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, "ArrowLeft", "ArrowLeft", ""},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, "ArrowRight", "ArrowRight", ""},
      {SDLK_END, SDL_SCANCODE_END, "End", "End", ""},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, "ArrowDown", "ArrowDown", ""},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, "PageDown", "PageDown", ""},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, "Insert", "Insert", ""},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, "Delete", "Delete", ""},
      {SDLK_MINUS, SDL_SCANCODE_MINUS, "Minus", "-", "-"},
      {SDLK_EQUALS, SDL_SCANCODE_EQUALS, "Equal", "=", "="},
      {SDLK_SLASH, SDL_SCANCODE_SLASH, "Slash", "/", "/"},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, "Space", " ", " "},
  };
  std::vector<std::string> names;  // keeps the generated names' storage
  names.reserve(64);               // more than all of them: no name moves
  for (int i = 0; i < 12; ++i) {
    names.push_back("F" + std::to_string(i + 1));
    all.push_back({SDLK_F1 + i, static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i),
                   names.back().c_str(), names.back().c_str(), ""});
  }
  static const char* kDigits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
  for (int i = 0; i < 10; ++i) {
    names.push_back(std::string("Digit") + kDigits[i]);
    all.push_back({i < 9 ? SDLK_1 + i : SDLK_0, static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i),
                   names.back().c_str(), kDigits[i], kDigits[i]});
  }
  static const char* kLetters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                   "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
  for (int i = 0; i < 26; ++i) {
    names.push_back(std::string("Key") + static_cast<char>('A' + i));
    all.push_back({SDLK_a + i, static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), names.back().c_str(),
                   kLetters[i], kLetters[i]});
  }

  struct ModSet {
    const char* name;
    unsigned dom;
    uint16_t sdl;
  };
  // Shift changes what printable keys type, which differs by layout, so it is paired with the
  // keys that type nothing.
  const ModSet mod_sets[] = {{"plain", kPlain, KMOD_NUM},
                             {"Shift", kShift, KMOD_LSHIFT | KMOD_NUM},
                             {"Ctrl", kCtrl, KMOD_LCTRL | KMOD_NUM},
                             {"Alt", kAlt, KMOD_LALT | KMOD_NUM},
                             {"Ctrl+Alt", kCtrl | kAlt, KMOD_LCTRL | KMOD_LALT | KMOD_NUM}};
  for (const Key& k : all) {
    for (const ModSet& m : mod_sets) {
      if (m.dom == kShift && k.text[0] != '\0') continue;
      SDL_Keysym sym{};
      sym.sym = k.sym;
      sym.scancode = k.scancode;
      sym.mod = m.sdl;
      sdl::KeyboardReader reader;
      std::vector<Keystroke> window;
      const KeyAction window_action = reader.key_down(sym, window);
      // The window's text event comes whatever the modifiers; the reader decides whether it
      // counts.
      if (k.text[0] != '\0') reader.text(k.text, window);
      reader.flush(window);

      const web::DomKeyResult page = web::map_dom_key_down(dom(k.code, k.key, m.dom));
      const std::string what = std::string(k.code) + " " + m.name;
      EXPECT_EQ(getch_view(page.keystrokes), getch_view(window)) << what;
      EXPECT_EQ(page.action == KeyAction::kToggleFullScreen,
                window_action == KeyAction::kToggleFullScreen)
          << what;
    }
  }
}

}  // namespace
}  // namespace qv::test
