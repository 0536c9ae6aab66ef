// Keys held at focus, from the focus and key events of the X server.

#include "platform/sdl/held_keys.h"

#include <X11/Xlib.h>

namespace qv::sdl {

void HeldKeys::enable() {
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// The server follows each FocusIn with a KeymapNotify that holds the keys down at that moment.
// (XQueryKeymap, asked later, would also count keys pressed since then whose events are still
// on their way.)
void HeldKeys::system_event(const SDL_SysWMmsg* msg) {
  if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent& e = msg->msg.x11.event;
  const bool after_focus = focus_arrived_;
  focus_arrived_ = false;
  switch (e.type) {
    case FocusIn:
      focus_arrived_ = true;
      break;
    case KeymapNotify:
      if (!after_focus) break;
      held_.reset();
      for (int code = 8; code < 256; ++code) {
        if ((e.xkeymap.key_vector[code / 8] & (1 << (code % 8))) != 0) {
          held_.set(static_cast<std::size_t>(code));
        }
      }
      // Modifiers held are a state, not a keystroke: they keep counting.
      if (XModifierKeymap* modifiers = XGetModifierMapping(e.xany.display)) {
        for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
          held_.reset(modifiers->modifiermap[i]);
        }
        XFreeModifiermap(modifiers);
      }
      break;
    case FocusOut:
      held_.reset();
      break;
    case KeyPress:
      last_press_held_ = held_.test(e.xkey.keycode & 0xFF);
      break;
    case KeyRelease:
      held_.reset(e.xkey.keycode & 0xFF);
      break;
    default:
      break;
  }
}

}  // namespace qv::sdl
