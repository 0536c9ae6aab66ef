// files.h: a picture's file on the system's own terms: made new for writing (never one that is
// there already overwritten), removed again, named by the local time, its folder joined to its
// name. Paths are UTF-8 (on Windows turned into the system's own UTF-16). Platform-internal.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/core/internal.h"

namespace qv::desktop {

// Opens `path` for writing, as a file it makes: null, with errno EEXIST, when there is one
// already, or with another errno when it cannot be made.
std::FILE* create_new_file(const std::string& path);
// Removes the file; nothing when it cannot.
void remove_file(const std::string& path);
// `when` in the local time.
std::tm local_time(std::time_t when);
// `name` in `folder`.
std::string in_folder(const std::string& folder, const std::string& name);

}  // namespace qv::desktop
