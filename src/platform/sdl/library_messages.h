// library_messages.h: the libraries' own messages kept off the terminal: SDL's log and the X,
// Wayland and sound libraries' handlers, so that our own and SDL's reasons for a failure are
// what the user reads. Platform-internal.
#pragma once

#include "platform/core/internal.h"

namespace qv::sdl {

// Keeps SDL's log and the messages of the X, Wayland and sound libraries off the terminal.
// Called before the video or the audio system starts.
void quiet_libraries();

}  // namespace qv::sdl
