/*
 * Defines the shared start-up record and resets it to its defaults.
 */
#include "core/start_state.h"

StartState start_state{};

void start_state_reset_state() {
    start_state = StartState{};
}
