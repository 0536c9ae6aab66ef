/* A window made for the screensaver to draw in, as a screensaver daemon makes one: the test's
 * own client, which owns the window and changes it on command. Prints the window's id (0x hex)
 * on a line once the window is mapped, then reads commands from standard input, one a line,
 * and prints "ok" after each once the server has done it:
 *   resize W H   the window's new size
 *   cover        another window of ours over it, covering it whole
 *   cover W H    another window of ours over its top left W x H pixels
 *   uncover      that window away again
 *   unmap, map   the window unmapped, mapped again
 *   destroy      the window destroyed
 *   inputonly    an InputOnly window made beside it: "ok ID" gives its id
 *   pixmap       a pixmap made: "ok ID" gives its id
 * It ends at the end of its input. Usage: saver_window W H; DISPLAY says which server. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void wait_for(Display* d, Window w, int type) {
  XEvent e;
  do {
    XWindowEvent(d, w, StructureNotifyMask, &e);
  } while (e.type != type);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: saver_window W H\n");
    return 2;
  }
  const unsigned w = (unsigned)atoi(argv[1]);
  const unsigned h = (unsigned)atoi(argv[2]);
  Display* d = XOpenDisplay(NULL);
  if (d == NULL) {
    fprintf(stderr, "saver_window: cannot open display\n");
    return 1;
  }
  const int screen = DefaultScreen(d);
  XSetWindowAttributes a = {0};
  a.background_pixel = BlackPixel(d, screen);
  a.override_redirect = True;
  const Window root = RootWindow(d, screen);
  const Window win = XCreateWindow(d, root, 0, 0, w, h, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixel | CWOverrideRedirect, &a);
  XSelectInput(d, win, StructureNotifyMask);
  XMapWindow(d, win);
  wait_for(d, win, MapNotify);
  Window cover = 0;
  XID made = 0;
  printf("0x%lx\n", win);
  fflush(stdout);

  char line[128];
  while (fgets(line, sizeof line, stdin) != NULL) {
    unsigned nw = 0, nh = 0;
    if (sscanf(line, "resize %u %u", &nw, &nh) == 2) {
      XResizeWindow(d, win, nw, nh);
    } else if (strncmp(line, "cover", 5) == 0) {
      if (sscanf(line, "cover %u %u", &nw, &nh) != 2) {
        nw = (unsigned)DisplayWidth(d, screen);
        nh = (unsigned)DisplayHeight(d, screen);
      }
      cover = XCreateWindow(d, root, 0, 0, nw, nh, 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWOverrideRedirect, &a);
      XMapRaised(d, cover);
    } else if (strncmp(line, "uncover", 7) == 0 && cover != 0) {
      XDestroyWindow(d, cover);
      cover = 0;
    } else if (strncmp(line, "unmap", 5) == 0) {
      XUnmapWindow(d, win);
    } else if (strncmp(line, "map", 3) == 0) {
      XMapWindow(d, win);
    } else if (strncmp(line, "destroy", 7) == 0) {
      XDestroyWindow(d, win);
    } else if (strncmp(line, "inputonly", 9) == 0) {
      made = XCreateWindow(d, root, 0, 0, w, h, 0, 0, InputOnly, CopyFromParent, 0, NULL);
      XMapWindow(d, made);
    } else if (strncmp(line, "pixmap", 6) == 0) {
      made = XCreatePixmap(d, root, w, h, (unsigned)DefaultDepth(d, screen));
    }
    XSync(d, False);
    if (made != 0) {
      printf("ok 0x%lx\n", made);
      made = 0;
    } else {
      printf("ok\n");
    }
    fflush(stdout);
  }
  XCloseDisplay(d);
  return 0;
}
