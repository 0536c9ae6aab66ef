// top_floor.h: marks a header as the shell's, the program's top floor. qv_shell hands
// QV_SHELL_VISIBLE on to what links it (the entry points, the tests, the fuzzer, the benchmarks,
// the icon tool); the floors below it (src/effects, src/ui, src/common) do not link it, so a
// file of theirs that includes a shell header does not build.
#pragma once

#ifndef QV_SHELL_VISIBLE
#error \
    "src/shell is the program's top floor: only the entry points, tests and tools include its headers."
#endif
