// What a command asks of the main loop once it is done.
#pragma once

#include <cstdint>

enum class [[nodiscard]] NextStep : uint8_t {
    stay,    // the main screen as it is
    rebuild, // read the directory again and draw the whole screen
};

// The stronger of two requests.
constexpr NextStep operator|(NextStep a, NextStep b) {
    return a == NextStep::rebuild || b == NextStep::rebuild ? NextStep::rebuild : NextStep::stay;
}
