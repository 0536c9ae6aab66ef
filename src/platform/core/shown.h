// shown.h: text that came from outside (a command-line argument, an environment variable) as
// the terminal may safely show it in one of our messages: no byte of it can move the cursor,
// change colours or ring the bell, and a huge value does not flood the screen.
// Platform-internal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/internal.h"

namespace qv {

// The most characters of a value that a message shows; a longer one is cut there, with "...".
constexpr std::size_t kShownLimit = 200;

// `text` with each byte outside printable ASCII, and the backslash itself, written as \xNN,
// cut after `limit` characters (never inside an \xNN) with "..." when more of it is left.
std::string shown(std::string_view text, std::size_t limit = kShownLimit);

}  // namespace qv
