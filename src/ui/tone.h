// The two-note tones: confirmation (kind 1) and error (kind 2). No speaker here, so a
// note rings the terminal bell; the tone keeps its length.
#pragma once

#include <cstdint>

constexpr int tone_confirm = 1;
constexpr int tone_error = 2;

struct ToneCounts {
    unsigned confirm = 0;
    unsigned error = 0;
};
// Tones sounded so far (tests look at them).
extern ToneCounts& tones_sounded;

void beep(int kind);
// Sounds the tone of the kind chosen last, for callers that do not choose one.
void beep_again();

// Back to the state at start: no tones counted, the confirmation tone next.
void tone_reset_state();
