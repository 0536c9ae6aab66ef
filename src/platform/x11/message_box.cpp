// The message box of our own: a window, the text in the bitmap font, an OK button.

#include "platform/x11/message_box.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/raster/bitmap_font.h"
#include "platform/x11/connection.h"

namespace qv::x11 {
namespace {

using raster::bitmap_glyph;
using raster::kBitmapCell;

// A line longer than this many characters is wrapped at its last blank before it.
constexpr std::size_t kWrapAt = 60;

// The message's lines: apart at each '\n', each longer one wrapped at a blank (or cut where it
// has none), blanks at the wraps dropped.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  // Runs once per '\n' and once more for what follows the last one, so the result is never empty:
  // empty text gives one empty line, and "a\n" gives "a" and an empty line.
  while (true) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    while (line.size() > kWrapAt) {
      // The search includes index 60 itself, so a word that ends exactly at 60 characters stays
      // whole. A blank at index 0 is no use as a cut, since it would add an empty line; the piece
      // is then cut hard at 60.
      std::size_t cut = line.rfind(' ', kWrapAt);
      if (cut == std::string_view::npos || cut == 0) cut = kWrapAt;
      lines.emplace_back(line.substr(0, cut));
      line.remove_prefix(cut);
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    }
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Where the box's parts lie, in pixels, for characters `scale` times their cell.
struct Layout {
  int scale = 1;
  int margin = 0;
  int line_height = 0;
  int width = 0;
  int height = 0;
  // Relative to the window, as the positions in its mouse events are.
  XRectangle button{};
};

constexpr std::string_view kOk = "OK";

// Everything is measured in cells, so both scales give the same proportions. One line of 20
// characters gives a width of 20 + 2 * 2 = 24 cells and a height of 2 + 1.5 + 1 + 2 + 2 = 8.5; the
// button, 6 cells wide, starts 9 cells in and 4.5 down.
Layout layout_for(const std::vector<std::string>& lines, int scale) {
  Layout l;
  l.scale = scale;
  const int cell = kBitmapCell * scale;
  l.margin = 2 * cell;
  l.line_height = cell + cell / 2;
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int button_w = static_cast<int>(kOk.size() + 4) * cell;
  const int button_h = 2 * cell;
  l.width = std::max(static_cast<int>(longest) * cell, button_w) + 2 * l.margin;
  const int text_h = static_cast<int>(lines.size()) * l.line_height;
  l.height = l.margin + text_h + cell + button_h + l.margin;
  l.button = XRectangle{
      static_cast<short>((l.width - button_w) / 2), static_cast<short>(l.margin + text_h + cell),
      static_cast<unsigned short>(button_w), static_cast<unsigned short>(button_h)};
  return l;
}

// The lit pixels of `text` at (x, y), each a square of `scale`, added to `out`.
void add_text(std::string_view text, int x, int y, int scale, std::vector<XRectangle>* out) {
  for (const char c : text) {
    // One cell per byte, the same count layout_for takes from size(). The cast keeps bytes above
    // 127 from turning negative where char is signed.
    const uint8_t* rows = bitmap_glyph(static_cast<unsigned char>(c));
    for (int r = 0; r < kBitmapCell; ++r) {
      for (int b = 0; b < kBitmapCell; ++b) {
        // The highest bit of a row is its leftmost pixel.
        if ((rows[r] & (0x80 >> b)) == 0) continue;
        out->push_back(
            XRectangle{static_cast<short>(x + b * scale), static_cast<short>(y + r * scale),
                       static_cast<unsigned short>(scale), static_cast<unsigned short>(scale)});
      }
    }
    x += kBitmapCell * scale;
  }
}

// Repaints the whole box from nothing, so it can be called for any exposed part. The background
// must go first, as the text and the outline are drawn over it in black.
void draw(Display* display, Window window, GC gc, const std::vector<std::string>& lines,
          const Layout& l) {
  const int screen = DefaultScreen(display);
  XSetForeground(display, gc, WhitePixel(display, screen));
  XFillRectangle(display, window, gc, 0, 0, static_cast<unsigned>(l.width),
                 static_cast<unsigned>(l.height));
  std::vector<XRectangle> lit;
  int y = l.margin;
  for (const std::string& line : lines) {
    add_text(line, l.margin, y, l.scale, &lit);
    y += l.line_height;
  }
  const int cell = kBitmapCell * l.scale;
  // Centred in the button: 6 cells less 2 of text leaves 2 on each side, and 2 cells of height
  // less 1 leaves half a cell above.
  add_text(kOk, l.button.x + (l.button.width - static_cast<int>(kOk.size()) * cell) / 2,
           l.button.y + (l.button.height - cell) / 2, l.scale, &lit);
  XSetForeground(display, gc, BlackPixel(display, screen));
  XFillRectangles(display, window, gc, lit.data(), static_cast<int>(lit.size()));
  XSetLineAttributes(display, gc, static_cast<unsigned>(l.scale), LineSolid, CapButt, JoinMiter);
  // XDrawRectangle reaches one pixel beyond the width and height it is given, hence the 1 taken
  // off each.
  XDrawRectangle(display, window, gc, l.button.x, l.button.y, l.button.width - 1u,
                 l.button.height - 1u);
}

// Errors of the box's own requests are its own affair: none reaches the terminal.
extern "C" int ignore_error(Display* /*display*/, XErrorEvent* /*error*/) {
  // Xlib ignores the value; what counts is returning at all, where its default handler would end
  // the program.
  return 0;
}

}  // namespace

bool show_message_box(const std::string& title, const std::string& text) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  // A server that goes away while the box waits ends the run as a lost display does.
  watch_display_connection();
  // The handler belongs to the whole process, not to this connection, so the one before is kept
  // and put back at the end.
  const auto previous_handler = XSetErrorHandler(ignore_error);
  const int screen = DefaultScreen(display);
  const std::vector<std::string> lines = lines_of(text);
  // Twice the cell where the screen has room for it, as the bitmap font is small.
  Layout l = layout_for(lines, 2);
  if (l.width > DisplayWidth(display, screen) || l.height > DisplayHeight(display, screen)) {
    l = layout_for(lines, 1);
  }
  const Window root = RootWindow(display, screen);
  // A box still too large at scale 1 starts at 0, so that its first lines stay on the screen.
  const int x = std::max((DisplayWidth(display, screen) - l.width) / 2, 0);
  const int y = std::max((DisplayHeight(display, screen) - l.height) / 2, 0);
  const Window window = XCreateSimpleWindow(
      display, root, x, y, static_cast<unsigned>(l.width), static_cast<unsigned>(l.height), 0,
      BlackPixel(display, screen), WhitePixel(display, screen));
  // Selected before the window is mapped, or the first MapNotify and Expose could be missed.
  XSelectInput(
      display, window,
      ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);

  XStoreName(display, window, title.c_str());
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                  static_cast<int>(title.size()));
  Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  // Xlib reads data of format 32 as an array of long, which an Atom matches in size even where
  // long has 64 bits.
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
  XSizeHints* size = XAllocSizeHints();
  if (size != nullptr) {
    size->flags = PPosition | PMinSize | PMaxSize;
    size->x = x;
    size->y = y;
    // Equal limits fix the size: the layout is computed once and not adapted to a resize.
    size->min_width = size->max_width = l.width;
    size->min_height = size->max_height = l.height;
    XSetWMNormalHints(display, window, size);
    XFree(size);
  }
  XWMHints* hints = XAllocWMHints();
  if (hints != nullptr) {
    hints->flags = InputHint;
    hints->input = True;
    XSetWMHints(display, window, hints);
    XFree(hints);
  }
  // With this protocol announced, the window manager's close arrives as a ClientMessage in the
  // loop below; without it the manager would usually cut the connection.
  Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &delete_window, 1);

  GC gc = XCreateGC(display, window, 0, nullptr);
  XMapRaised(display, window);
  bool open = true;
  bool pressed_on_button = false;
  auto on_button = [&](int px, int py) {
    return px >= l.button.x && px < l.button.x + l.button.width && py >= l.button.y &&
           py < l.button.y + l.button.height;
  };
  while (open) {
    XEvent e;
    XNextEvent(display, &e);
    switch (e.type) {
      // Focus can only go to a viewable window, so it waits for this event. Should the window be
      // hidden again by then, the error is ignored.
      case MapNotify:
        // Without a window manager nobody else gives the box the keyboard.
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        break;
      case Expose:
        // The count tells how many Expose events still follow; one full repaint at the last serves
        // them all.
        if (e.xexpose.count == 0) draw(display, window, gc, lines, l);
        break;
      case KeyPress: {
        // Index 0 is the key without modifiers, so Shift or Caps Lock makes no difference.
        const KeySym key = XLookupKeysym(&e.xkey, 0);
        if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space) {
          open = false;
        }
        break;
      }
      case ButtonPress:
        // A click counts only if it both starts and ends on the button: sliding off before letting
        // go cancels it, and a press begun elsewhere does not close the box.
        pressed_on_button = e.xbutton.button == Button1 && on_button(e.xbutton.x, e.xbutton.y);
        break;
      case ButtonRelease:
        if (pressed_on_button && on_button(e.xbutton.x, e.xbutton.y)) open = false;
        pressed_on_button = false;
        break;
      case ClientMessage:
        if (static_cast<Atom>(e.xclient.data.l[0]) == delete_window) open = false;
        break;
      // The window is already gone here, so the clean-up's XDestroyWindow fails, which
      // ignore_error swallows.
      case DestroyNotify:
        open = false;
        break;
      default:
        break;
    }
  }
  XFreeGC(display, gc);
  XDestroyWindow(display, window);
  // Brings in the errors of all requests so far while ignore_error is still set; later they would
  // reach the previous handler.
  XSync(display, False);
  XSetErrorHandler(previous_handler);
  XCloseDisplay(display);
  return true;
}

}  // namespace qv::x11
