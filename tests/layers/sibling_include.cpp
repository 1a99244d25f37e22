// Built by the layer test with the print folder's include root; it must not compile,
// because the margins screen is setup's and the feature folders stand side by side.
#include "setup/margins.h"
