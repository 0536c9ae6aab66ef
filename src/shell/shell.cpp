// Start-up, display selection and shutdown.

#include "shell/shell.h"

#include <new>

#include "effects/effects.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "ui/help.h"

namespace qv {

int16_t display_answer = 0;

void init() {
  int16_t GraphDriver = DETECT;
  int16_t GraphMode = 0;
  int16_t choice = 0;
  int16_t ErrorCode = 0;

  if (display_answer != 0) {
    // Answered on the command line: nothing is asked, and the terminal is left as it is.
    choice = display_answer;
  } else {
    clrscr();
    printf("1 - EGA   640 x 350 x 16\n");
    printf("2 - VGA   640 x 350\n");
    printf("3 - VGA   640 x 480\n");
    printf("\nWhat type of display? ");
    if (scanf("%d", &choice) != 1) choice = 0;  // no number, or end of input: auto-detect
  }

  switch (choice) {
    case 1:
      GraphDriver = EGA;
      GraphMode = EGAHI;
      break;
    case 2:
      GraphDriver = VGA;
      GraphMode = VGAMED;
      break;
    case 3:
      GraphDriver = VGA;
      GraphMode = VGAHI;
      break;
    default:
      Beep();
      printf("Auto-detection....\n");
      detectgraph(&GraphDriver, &GraphMode);
      break;
  }

  initgraph(&GraphDriver, &GraphMode, "");
  ErrorCode = graphresult();
  if (ErrorCode != grOk) {
    restorecrtmode();
    printf("So sorry...\nGraphics System Error: %s\n\r", grapherrormsg(ErrorCode));
    exit(1);
  }

  take_screen();
}

void take_screen() {
  viewporttype vp;
  getviewsettings(&vp);
  MaxX = vp.right;
  MaxY = vp.bottom;
  MaxColors = static_cast<int16_t>(getmaxcolor());
  // Halved in floating point and truncated toward zero.
  cx = static_cast<int16_t>((vp.right - vp.left) / 2.0);
  cy = static_cast<int16_t>((vp.bottom - vp.top) / 2.0);
  cleardevice();
}

void Goodbye() {
  printf("Seriously though, we're a bit strapped this month.\n");
  printf("Send us a gift in return for this fine product.\n");
  printf("Smokes, tapes, money, kugerands, twigs, fine inscense,\n");
  printf("money, guitars, friends, whatever you can spare.\n");
  printf("Enjoy it.\n");
  printf("\n     Dovin Corvash\n");
  printf("     1407 Larkspur Lane\n");
  printf("     Fennimore, WI 53809\n");
  printf("\nP.S. - please, please, please, we are starving college\n");
  printf("       students with no shame.  send gift today, it's easy.\n");
  printf("\nP.P.S. - this is untested in color or VGA, please let me know\n");
  printf("         how it turns out.\n");
}

void main() {
  try {
    init();
    helpscreen();
    animate();
  } catch (const std::bad_alloc&) {
    // Memory the platform could not have ends the run as memory the program asked for does.
    out_of_memory();
  } catch (const QuitRequest&) {
    // Asked from outside to end (window closed, a signal): the same ending as Esc.
  }
  closegraph();
  restorecrtmode();
  Goodbye();
  exit(0);
}

}  // namespace qv
