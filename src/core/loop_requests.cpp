/*
 * Defines the two rebuild requests, both clear at start.
 */
#include "core/loop_requests.h"

bool rebuild_requested = false;
bool reread_requested = false;
