// The window's keyboard: SDL key-downs and text input become the PC keystrokes getch hands out.

#include "platform/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

using sdl::KeyAction;

// Plus KMOD_NUM where Num Lock matters.
constexpr uint16_t kNone = KMOD_NONE;
constexpr uint16_t kShift = KMOD_LSHIFT;
constexpr uint16_t kCtrl = KMOD_LCTRL;
// Left Alt on purpose. Right Alt may instead be AltGr, which depends on the text that follows, so
// it is tried only in the event sequences at the end.
constexpr uint16_t kAlt = KMOD_LALT;

// A key-down as a US layout reports it. Only the number row's position matters to the
// mapping, so only that is filled in.
SDL_Keysym keysym(SDL_Keycode sym, uint16_t mod) {
  // Zeroed, so every key outside the number row keeps SDL_SCANCODE_UNKNOWN.
  SDL_Keysym k{};
  k.sym = sym;
  // Digit keycodes are their ASCII codes and the scancodes of 1 to 9 run in the same order, so the
  // distance from 1 carries over: SDLK_3 is 2 past SDLK_1, which gives SDL_SCANCODE_3.
  if (sym >= SDLK_1 && sym <= SDLK_9)
    k.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (sym - SDLK_1));
  // 0 can't join the range above: its keycode comes before 1, but its scancode comes after 9.
  if (sym == SDLK_0) k.scancode = SDL_SCANCODE_0;
  if (sym == SDLK_MINUS) k.scancode = SDL_SCANCODE_MINUS;
  if (sym == SDLK_EQUALS) k.scancode = SDL_SCANCODE_EQUALS;
  k.mod = mod;
  return k;
}

// What getch gives for a keystroke: one character, or 0 and the scan code.
std::vector<int> getch_view(Keystroke k) {
  // A fresh queue for each call, so the result holds this keystroke's codes and nothing left from
  // an earlier case. A key without a character takes two reads to drain: Up comes out as 0, then
  // 72.
  KeyQueue q;
  q.push(k);
  std::vector<int> out;
  while (!q.empty()) out.push_back(q.take());
  return out;
}

// Each case is a single key-down through map_key_down, with no reader and no text event, so keys
// whose character arrives as text must give nothing here.
TEST(SdlKeys, KeyDownsGiveThePcKeystrokes) {
  struct Case {
    const char* name;
    SDL_Keycode sym;
    uint16_t mod;
    std::vector<int> getch;  // empty: nothing delivered
  };
  // The expected codes run in blocks. Ctrl+letter is the letter's place in the alphabet, so G is 7
  // and Z is 26. F1 to F10 start at 59 plain, 84 with Shift, 94 with Ctrl and 104 with Alt, so
  // Alt+F10 is 104 + 9 = 113. The Alt number row starts at 120 for 1, with 0 coming after 9 at
  // 129.
  const Case cases[] = {
      {"Esc", SDLK_ESCAPE, kNone, {27}},
      {"Esc with Alt", SDLK_ESCAPE, kAlt, {27}},
      {"Enter", SDLK_RETURN, kNone, {13}},
      {"keypad Enter", SDLK_KP_ENTER, kNone, {13}},
      {"Backspace", SDLK_BACKSPACE, kNone, {8}},
      {"Tab", SDLK_TAB, kNone, {9}},
      {"Ctrl+A", SDLK_a, kCtrl, {1}},
      {"Ctrl+G", SDLK_g, kCtrl, {7}},
      {"Ctrl+Shift+Z", SDLK_z, kCtrl | kShift, {26}},
      {"Home", SDLK_HOME, kNone, {0, 71}},
      {"Up", SDLK_UP, kNone, {0, 72}},
      {"PgUp", SDLK_PAGEUP, kNone, {0, 73}},
      {"Left", SDLK_LEFT, kNone, {0, 75}},
      {"Right", SDLK_RIGHT, kNone, {0, 77}},
      {"End", SDLK_END, kNone, {0, 79}},
      {"Down", SDLK_DOWN, kNone, {0, 80}},
      {"PgDn", SDLK_PAGEDOWN, kNone, {0, 81}},
      {"Ins", SDLK_INSERT, kNone, {0, 82}},
      {"Del", SDLK_DELETE, kNone, {0, 83}},
      {"Shift+Up stays Up", SDLK_UP, kShift, {0, 72}},
      {"Ctrl+Up has no code of its own", SDLK_UP, kCtrl, {0, 72}},
      {"Ctrl+Left", SDLK_LEFT, kCtrl, {0, 115}},
      {"Ctrl+Right", SDLK_RIGHT, kCtrl, {0, 116}},
      {"Ctrl+End", SDLK_END, kCtrl, {0, 117}},
      {"Ctrl+PgDn", SDLK_PAGEDOWN, kCtrl, {0, 118}},
      {"Ctrl+Home", SDLK_HOME, kCtrl, {0, 119}},
      {"Ctrl+PgUp", SDLK_PAGEUP, kCtrl, {0, 132}},
      {"F1", SDLK_F1, kNone, {0, 59}},
      {"F5", SDLK_F5, kNone, {0, 63}},
      {"F10", SDLK_F10, kNone, {0, 68}},
      {"Shift+F1", SDLK_F1, kShift, {0, 84}},
      {"Shift+F10", SDLK_F10, kShift, {0, 93}},
      {"Ctrl+F1", SDLK_F1, kCtrl, {0, 94}},
      {"Ctrl+F10", SDLK_F10, kCtrl, {0, 103}},
      {"Alt+F1", SDLK_F1, kAlt, {0, 104}},
      {"Alt+F10", SDLK_F10, kAlt, {0, 113}},
      {"F12", SDLK_F12, kNone, {0, 134}},
      {"Alt+1", SDLK_1, kAlt, {0, 120}},
      {"Alt+3", SDLK_3, kAlt, {0, 122}},
      {"Alt+0", SDLK_0, kAlt, {0, 129}},
      {"Alt+-", SDLK_MINUS, kAlt, {0, 130}},
      {"Alt+=", SDLK_EQUALS, kAlt, {0, 131}},
      {"Alt+Q", SDLK_q, kAlt, {0, 16}},
      {"Alt+A", SDLK_a, kAlt, {0, 30}},
      {"Alt+L", SDLK_l, kAlt, {0, 38}},
      {"Alt+Z", SDLK_z, kAlt, {0, 44}},
      {"Alt+M", SDLK_m, kAlt, {0, 50}},
      {"Alt before Ctrl", SDLK_x, kAlt | kCtrl, {0, 45}},
      {"a letter comes as text", SDLK_a, kNone, {}},
      {"a shifted letter comes as text", SDLK_a, kShift, {}},
      {"a digit comes as text", SDLK_3, kNone, {}},
      {"Ctrl+digit has no code", SDLK_3, kCtrl, {}},
      {"Shift alone", SDLK_LSHIFT, kShift, {}},
      {"Alt alone", SDLK_LALT, kAlt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sdl::KeyResult r = sdl::map_key_down(keysym(c.sym, c.mod));
    // An empty list is checked by the action alone, since there is no keystroke to read back.
    if (c.getch.empty()) {
      EXPECT_EQ(r.action, KeyAction::kNone) << "delivered " << r.key;
    } else {
      EXPECT_EQ(r.action, KeyAction::kKeystroke) << "nothing delivered";
      EXPECT_EQ(getch_view(r.key), c.getch);
    }
  }
}

// Without Num Lock the keypad is the cursor block, as the keys' second labels say: every key
// of it gives its cursor key's scan code, and 5 gives nothing. With Num Lock its digits and
// point come as text, so the key-down gives nothing.
TEST(SdlKeys, TheKeypadWithoutNumLockIsTheCursorBlock) {
  struct Case {
    const char* name;
    SDL_Keycode sym;
    std::vector<int> getch;  // without Num Lock; empty: nothing delivered
  };
  // These are the codes the cursor keys give in the table above. They skip 76, between Left at 75
  // and Right at 77, which is where 5 would fall.
  const Case cases[] = {
      {"0 is Ins", SDLK_KP_0, {0, 82}},          {"1 is End", SDLK_KP_1, {0, 79}},
      {"2 is Down", SDLK_KP_2, {0, 80}},         {"3 is PgDn", SDLK_KP_3, {0, 81}},
      {"4 is Left", SDLK_KP_4, {0, 75}},         {"5 is nothing", SDLK_KP_5, {}},
      {"6 is Right", SDLK_KP_6, {0, 77}},        {"7 is Home", SDLK_KP_7, {0, 71}},
      {"8 is Up", SDLK_KP_8, {0, 72}},           {"9 is PgUp", SDLK_KP_9, {0, 73}},
      {"point is Del", SDLK_KP_PERIOD, {0, 83}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("keypad ") + c.name);
    const sdl::KeyResult off = sdl::map_key_down(keysym(c.sym, kNone));
    if (c.getch.empty()) {
      EXPECT_EQ(off.action, KeyAction::kNone) << "delivered " << off.key;
    } else {
      EXPECT_EQ(off.action, KeyAction::kKeystroke) << "nothing delivered";
      EXPECT_EQ(getch_view(off.key), c.getch);
    }
    // The same key again with only Num Lock added. If the key-down gave something here too, a
    // digit would arrive twice, once from the key and once from its text.
    const sdl::KeyResult on = sdl::map_key_down(keysym(c.sym, KMOD_NUM));
    EXPECT_EQ(on.action, KeyAction::kNone) << "with Num Lock, delivered " << on.key;
  }
}

TEST(SdlKeys, FullScreenKeysAreTheWindowsNotTheProgram) {
  struct Case {
    const char* name;
    SDL_Keycode sym;
    uint16_t mod;
  };
  // Alt is what sets the two Enter cases apart: without it both keys give 13 to the program. F11
  // needs no modifier, and Shift doesn't turn it back into a keystroke.
  const Case cases[] = {{"F11", SDLK_F11, kNone},
                        {"Shift+F11", SDLK_F11, kShift},
                        {"Alt+Enter", SDLK_RETURN, kAlt},
                        {"Alt+keypad Enter", SDLK_KP_ENTER, kAlt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sdl::map_key_down(keysym(c.sym, c.mod)).action, KeyAction::kToggleFullScreen);
  }
}

// On a layout that types the digits shifted, the number row still gives Alt+digit.
TEST(SdlKeys, AltDigitGoesByTheNumberRow) {
  // Built by hand because keysym() works out the scancode from the keycode, and here the two must
  // disagree.
  SDL_Keysym k{};
  k.scancode = SDL_SCANCODE_3;
  k.sym = '"';  // what that key types unshifted on a French layout
  k.mod = kAlt;
  const sdl::KeyResult r = sdl::map_key_down(k);
  // Stops here on failure, as the key is worth reading only when the action is a keystroke.
  ASSERT_EQ(r.action, KeyAction::kKeystroke);
  EXPECT_EQ(getch_view(r.key), (std::vector<int>{0, 122}));
}

TEST(SdlKeys, TextInputGivesPrintableCharactersUnlessCtrlOrAltIsHeld) {
  struct Case {
    const char* name;
    std::string text;
    uint16_t mod;
    // In the order typed; empty when the text must be dropped.
    std::string delivered;
  };
  const Case cases[] = {
      {"letter", "a", kNone, "a"},
      {"shifted letter", "A", kShift, "A"},
      {"shifted characters as the layout types them", "?+<", kShift, "?+<"},
      {"digit", "3", kNone, "3"},
      {"space", " ", kNone, " "},
      {"with Num Lock", "7", KMOD_NUM, "7"},
      {"Alt held: the key-down gives the keystroke", "3", kAlt, ""},
      {"Ctrl held", "c", kCtrl, ""},
      {"beyond ASCII is passed over", "\xc3\xa9x", kNone, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The modifiers as the last key event left them, then the text event.
    sdl::KeyboardReader reader;
    SDL_Keysym modifiers{};
    modifiers.mod = c.mod;
    // A text event carries no modifiers of its own, so the reader has to remember them from key
    // events. A key-up sets them without adding a keystroke to the result, which a key-down could
    // do.
    reader.key_up(modifiers);
    std::vector<Keystroke> typed;
    reader.text(c.text, typed);
    reader.flush(typed);
    std::string got;
    // Narrowing to char loses nothing in these cases, which expect plain characters only. For the
    // last one, both bytes of the accented letter must vanish and the x after them must stay.
    for (Keystroke k : typed) got.push_back(static_cast<char>(k));
    EXPECT_EQ(got, c.delivered);
  }
}

// Events as the window delivers them, in order, through the reader; then what getch hands out.
TEST(SdlKeys, EventSequencesGiveTheKeystrokesTyped) {
  struct Event {
    enum Kind { kDown, kText } kind;
    SDL_Keycode sym = 0;  // key-down
    uint16_t mod = 0;     // key-down
    const char* text = "";
  };
  auto down = [](SDL_Keycode sym, uint16_t mod) { return Event{Event::kDown, sym, mod, ""}; };
  auto text = [](const char* t) { return Event{Event::kText, 0, 0, t}; };
  // Right Alt alone doesn't say whether it means Alt or AltGr; the text does. 3 followed by "3" is
  // Alt+3, and A followed by "A" is still Alt, but 8 followed by "[" is AltGr and only the "["
  // counts.
  constexpr uint16_t kAltGr = KMOD_RALT;
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<int> getch;
  };
  // Two cases guard the edges of that choice. The euro sign can't be delivered, yet it still marks
  // the key as AltGr, so Alt+E must not appear in its place. Right Alt+1 gets no text before X
  // goes down, so its 0, 120 must come out ahead of the x.
  const Case cases[] = {
      {"a typed letter", {down(SDLK_a, kNone), text("a")}, {'a'}},
      {"? typed with Shift", {down(SDLK_SLASH, kShift), text("?")}, {'?'}},
      {"Alt+3 gives 0, 122 and not its 3", {down(SDLK_3, kAlt), text("3")}, {0, 122}},
      {"Ctrl+C gives 3 alone", {down(SDLK_c, kCtrl), text("c")}, {3}},
      {"right Alt where it is Alt", {down(SDLK_3, kAltGr), text("3")}, {0, 122}},
      {"right Alt with Shift on a letter is still Alt",
       {down(SDLK_a, kAltGr | kShift), text("A")},
       {0, 30}},
      {"AltGr+8 on a German layout types [", {down(SDLK_8, kAltGr), text("[")}, {'['}},
      {"AltGr+Q types @", {down(SDLK_q, kAltGr), text("@")}, {'@'}},
      {"AltGr reported with left Ctrl", {down(SDLK_9, kAltGr | kCtrl), text("]")}, {']'}},
      {"AltGr typing beyond ASCII gives nothing", {down(SDLK_e, kAltGr), text("\xe2\x82\xac")}, {}},
      {"right Alt that types nothing is Alt", {down(SDLK_q, kAltGr)}, {0, 16}},
      {"right Alt key, then a plain key",
       {down(SDLK_1, kAltGr), down(SDLK_x, kNone), text("x")},
       {0, 120, 'x'}},
      {"two AltGr characters in one batch",
       {down(SDLK_8, kAltGr), text("["), down(SDLK_9, kAltGr), text("]")},
       {'[', ']'}},
      {"left and right Alt together are Alt", {down(SDLK_3, kAlt | kAltGr), text("3")}, {0, 122}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One reader for the whole sequence, because what a text event means depends on the key-down
    // before it; a new reader for each event would lose that link.
    sdl::KeyboardReader reader;
    std::vector<Keystroke> typed;
    for (const Event& e : c.events) {
      if (e.kind == Event::kDown) {
        reader.key_down(keysym(e.sym, e.mod), typed);
      } else {
        reader.text(e.text, typed);
      }
    }
    // Marks the end of the batch. No text can follow now, so a right Alt key that typed nothing
    // has to be settled as Alt, as the lone right Alt+Q expects with 0, 16.
    reader.flush(typed);
    KeyQueue q;
    for (Keystroke k : typed) q.push(k);
    std::vector<int> got;
    while (!q.empty()) got.push_back(q.take());
    // Compares order and length as well as values, so a stray character fails: Alt+3 that also let
    // its text through would give 0, 122, 51.
    EXPECT_EQ(got, c.getch);
  }
}

}  // namespace
}  // namespace qv::test
