// Keys held at focus on Windows, from the window's own key messages: Windows sends a key held
// down as repeated key-down messages, each marking that the key was down before it. A key whose
// first key-down the window sees is such a repeat was pressed before the window had the
// keyboard.

#include <windows.h>

#include "platform/sdl/held_keys.h"

namespace qv::sdl {
namespace {

// Bit 30 of a key message's lParam: the key was down before this message.
constexpr LPARAM kWasDown = LPARAM{1} << 30;

bool is_modifier(WPARAM vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

}  // namespace

void HeldKeys::enable() {
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// held_ here holds the keys pressed while the window has had the keyboard.
void HeldKeys::system_event(const SDL_SysWMmsg* msg) {
  if (msg == nullptr || msg->subsystem != SDL_SYSWM_WINDOWS) return;
  const WPARAM vk = msg->msg.win.wParam & 0xFF;
  switch (msg->msg.win.msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      held_.reset();
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Modifiers held are a state, not a keystroke: they keep counting.
      if ((msg->msg.win.lParam & kWasDown) == 0 || is_modifier(vk)) {
        held_.set(vk);
        last_press_held_ = false;
      } else {
        last_press_held_ = !held_.test(vk);
      }
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      held_.reset(vk);
      break;
    default:
      break;
  }
}

}  // namespace qv::sdl
