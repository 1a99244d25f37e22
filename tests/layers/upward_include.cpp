// Built by the include-order test with the browser's include root; it must not compile,
// because the browser sits below the main loop.
#include "app/main_loop.h"
