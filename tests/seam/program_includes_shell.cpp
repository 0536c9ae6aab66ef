// A floor of the program below the shell (src/effects, src/ui, src/common) that reaches up into
// it: this must not build.
#include "shell/shell.h"
