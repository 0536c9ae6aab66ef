// record_entry.h: the binary as a recorder (--record): the program run on the recording's
// backend, its pictures and tone written into the file the options name. Platform-internal.
#pragma once

#include "platform/core/internal.h"
#include "platform/desktop/options.h"

namespace qv::record {

// Records the run that the options ask for (options.record); the process's exit status: 0 for
// a complete recording, 1 when it could not be made, 128 + the signal's number when a quit
// signal cut it short (the file then holds what was recorded up to it).
int run_record(const desktop::Options& options);

}  // namespace qv::record
