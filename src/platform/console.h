// console.h: the console services the program relies on: the text screen and its one number of
// input, the keyboard queue, tone, delay, clock, the pseudo-random generator, hypot, memory and
// exit, and the screen scroll service.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace qv {

// Text screen: the terminal the program was started from.
void clrscr();
int printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Reads one line and takes one decimal number from it. Only "%d" is understood. Returns 1 with
// *value set, 0 when the line holds no number (or one out of 16-bit range), -1 at end of input.
int scanf(const char* fmt, int16_t* value);
void window(int left, int top, int right, int bottom);
void textcolor(int newcolor);
void textbackground(int newcolor);
// Formats into buf, never writing more than size bytes (the last always a NUL). Returns the
// number of characters stored, not counting the NUL.
int vsprintf(char* buf, std::size_t size, const char* fmt, va_list args);

// Keyboard: a type-ahead queue of 15 keystrokes. An extended key gives 0 from getch, then its
// scan code.
int kbhit();
int getch();
int toupper(int ch);

// Tone and time.
void sound(unsigned frequency);
void nosound();
void delay(uint16_t milliseconds);
long time(long* timer);
// Milliseconds since the platform started, on the clock that delay and the pictures keep: the
// program's own work moves it, never ahead of real time, and alike in every run.
int64_t elapsed_ms();

// The generator: a 32-bit state, times 22695477 plus 1 at each draw, bits 16 to 30 returned
// (0..32767). srand sets the state.
void srand(unsigned seed);
int rand();
// The generator's whole state: srand with it puts the generator back where it was.
unsigned rand_state();

double hypot(double x, double y);

// Memory: null on failure.
void* malloc(std::size_t size);
void free(void* block);

// Ends the program with this status. It unwinds back to the entry point, which shuts the
// platform down and returns the status to the operating system.
[[noreturn]] void exit(int status);
struct ProgramExit {
  int status;
};
// Raised from any call that takes time (drawing, delay, kbhit, getch) once the user has asked
// from outside the program for it to end: its window closed, or an interrupt, termination or
// hang-up signal. The main routine catches it and leaves through its own ending, as after Esc.
struct QuitRequest {};

// The registers of a service call, as 16-bit words or as their 8-bit halves.
struct WORDREGS {
  uint16_t ax, bx, cx, dx, si, di, cflag, flags;
};
struct BYTEREGS {
  uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
  WORDREGS x;
  BYTEREGS h;
};
// Only interrupt 0x10 function AH = 6 (scroll up a character-cell rectangle) is provided.
int int86(int intno, REGS* inregs, REGS* outregs);

}  // namespace qv
