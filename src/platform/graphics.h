// graphics.h: the graphics calls the program draws with. A 16-colour indexed raster with two
// pages and a palette of EGA hardware colours, drawing primitives, image save and restore, and
// scaled stroked text. Coordinates are relative to the current viewport and cut to 16 bits;
// every call charges its emulated drawing time.
#pragma once

#include <cstdint>

namespace qv {

struct viewporttype {
  int16_t left, top, right, bottom, clip;
};

struct palettetype {
  uint8_t size;
  int8_t colors[16];
};

// Drivers and modes.
constexpr int16_t DETECT = 0;
constexpr int16_t EGA = 3;
constexpr int16_t VGA = 9;
constexpr int16_t EGAHI = 1;   // 640 x 350, 16 colours, two pages
constexpr int16_t VGAMED = 1;  // 640 x 350, 16 colours, two pages
constexpr int16_t VGAHI = 2;   // 640 x 480, 16 colours (two pages here as well)

// graphresult() codes.
constexpr int16_t grOk = 0;
constexpr int16_t grNoInitGraph = -1;
constexpr int16_t grNotDetected = -2;
constexpr int16_t grFileNotFound = -3;
constexpr int16_t grInvalidDriver = -4;
constexpr int16_t grNoLoadMem = -5;
constexpr int16_t grFontNotFound = -8;
constexpr int16_t grInvalidMode = -10;
constexpr int16_t grError = -11;
constexpr int16_t grInvalidFont = -13;

// putimage operations and line write modes.
constexpr int COPY_PUT = 0;
constexpr int XOR_PUT = 1;
constexpr int OR_PUT = 2;
constexpr int AND_PUT = 3;
constexpr int NOT_PUT = 4;

// Fill patterns and fonts.
constexpr int EMPTY_FILL = 0;
constexpr int SOLID_FILL = 1;
constexpr int DEFAULT_FONT = 0;
constexpr int TRIPLEX_FONT = 1;
constexpr int HORIZ_DIR = 0;

// Start-up and shutdown.
void detectgraph(int16_t* graphdriver, int16_t* graphmode);
void initgraph(int16_t* graphdriver, int16_t* graphmode, const char* pathtodriver);
int16_t graphresult();  // the last error, then grOk until the next one
const char* grapherrormsg(int16_t errorcode);
void closegraph();
void restorecrtmode();

// Viewport, pages, clearing.
void getviewsettings(viewporttype* vp);
void setviewport(int left, int top, int right, int bottom, int clip);
void clearviewport();
void cleardevice();
void setactivepage(int page);
void setvisualpage(int page);
int getmaxx();
int getmaxy();

// Palette and colours.
void getpalette(palettetype* palette);
void setpalette(int colornum, int color);
void setallpalette(const palettetype* palette);
void setcolor(int color);
int getcolor();
int getmaxcolor();
void setbkcolor(int color);
int getbkcolor();
void setfillstyle(int pattern, int color);
void setlinestyle(int linestyle, unsigned upattern, int thickness);
void setwritemode(int mode);

// Figures.
void putpixel(int x, int y, int color);
int getpixel(int x, int y);
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void circle(int x, int y, int radius);
void arc(int x, int y, int stangle, int endangle, int radius);
void fillellipse(int x, int y, int xradius, int yradius);
void bar(int left, int top, int right, int bottom);

// Images: a buffer holds its width and height, then one byte per pixel.
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);

// Text.
void setusercharsize(int multx, int divx, int multy, int divy);
void settextstyle(int font, int direction, int charsize);
void outtextxy(int x, int y, const char* textstring);
int textwidth(const char* textstring);
int textheight(const char* textstring);

}  // namespace qv
