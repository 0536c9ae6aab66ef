// flashing.h: flashing reduced, for people who must avoid flashing. With the setting on, the
// changes that may flash a large part of the picture at once (the palette changed, the other
// page shown, the screen scrolled or cleared, the help window opened or closed, a diamond drawn,
// the filled figures' colour changed) are paced, whichever effect makes them: no two come within
// kFlashGapMs, and those of any one second may turn a place of the picture from light to dark or
// back at most kFlashBudget times in all. Without the setting every call here is free and
// changes nothing.
#pragma once

#include <cstdint>

namespace qv {

// Set by the entry point before the program runs (the command line, the environment, the
// screensaver's settings, the page's choice); the page may change it while the program runs.
extern bool reduce_flashing;

// Six light-dark changes in a second make three flashes, the most allowed: five are left to the
// paced changes, one to what the walk draws meanwhile.
constexpr int kFlashBudget = 5;
// The budget counts the changes of the last second, taken as long as a display may show one: 61
// refreshes at 60 Hz, from the first to the last.
constexpr int64_t kFlashSecondMs = 1017;
// The least time between two paced changes: five to a second at most, evenly spaced.
constexpr int64_t kFlashGapMs = (kFlashSecondMs + kFlashBudget - 1) / kFlashBudget;

// How many light-dark changes one change may make at a place: one for most; two where it comes
// in two steps a refresh apart (the page shown and then cleared, a palette and a window), or
// where a diamond's shrinking and returning bands pass the same place twice.
constexpr int kOneFlashChange = 1;
constexpr int kTwoFlashChanges = 2;

// Whether a change of this weight may come now: always, unless flashing is reduced.
bool flash_may_come(int weight = kOneFlashChange);
// Notes that a change of this weight was made now.
void flash_came(int weight = kOneFlashChange);
// Waits until a change of this weight may come; no time at all unless flashing is reduced.
void wait_for_flash_gap(int weight = kOneFlashChange);
// The same for the commands that run until a key is waiting: false, at once, when a key is
// waiting, and the change then does not come.
bool wait_for_flash_gap_or_key(int weight = kOneFlashChange);
// Forgets the changes made so far, as at the start of the effect loop.
void forget_flashes();

}  // namespace qv
