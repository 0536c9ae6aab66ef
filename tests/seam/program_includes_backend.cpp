// Program code that reaches past the seam for the backend: this must not build.
#include "platform/core/backend.h"
