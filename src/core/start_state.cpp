/*
 * Holds the shared display and start-up records, initially at their defaults.
 */
#include "core/start_state.h"

DisplayInfo display_info{};
StartState start_state{};
