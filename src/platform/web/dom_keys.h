// dom_keys.h: the page's keyboard. A DOM key-down, named by its `code` (the key's place) and
// its `key` (what the layout makes of it), becomes the PC keystrokes of the shared table
// (platform/core/pc_keys.h), the same as the window gives for that key. Pure functions, so the
// mapping can be checked without a browser. Platform-internal.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/pc_keys.h"

namespace qv::web {

struct DomKeyDown {
  std::string_view code;  // the key's place, e.g. "KeyA", "Digit1", "ArrowUp"
  std::string_view key;   // what the layout makes of it, e.g. "a", "!", "ArrowUp"
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool repeat = false;
};

struct DomKeyResult {
  keys::KeyAction action = keys::KeyAction::kNone;  // kToggleFullScreen for the page's keys
  std::vector<Keystroke> keystrokes;                // what the program gets, in order
  // Whether the browser's own handling of the key is to be stopped: for keys that give the
  // program something, unless Ctrl or Meta is held, since those are the browser's shortcuts
  // (reload, new tab, zoom, developer tools) and the program has no command for them.
  bool prevent_default = false;
};

DomKeyResult map_dom_key_down(const DomKeyDown& e);

}  // namespace qv::web
