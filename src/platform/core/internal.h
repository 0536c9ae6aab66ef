// internal.h: marks a header as the platform layer's own. The platform libraries, the tests, the
// benchmarks and the fuzzer are built with QV_PLATFORM_INTERNAL defined; the program code
// (src/shell, src/effects, src/ui) is not, so a program file that includes a platform-internal
// header does not build. The program sees only platform/graphics.h and platform/console.h.
#pragma once

#ifndef QV_PLATFORM_INTERNAL
#error \
    "This header belongs to the platform layer: program code includes only platform/graphics.h and platform/console.h."
#endif
