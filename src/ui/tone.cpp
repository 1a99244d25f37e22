#include "ui/tone.h"

#include "core/settings.h"
#include "platform/terminal.h"
#include "ui/input.h"

namespace {

// Everything the tones keep; tone_reset_state() puts a fresh one in.
struct ToneState {
    int kind = tone_confirm; // of the last tone, used again by beep_again
    ToneCounts sounded{};
};

ToneState tones;

} // namespace

ToneCounts& tones_sounded = tones.sounded;

namespace {

constexpr unsigned note_hundredths = 10;

void note(bool ring) {
    if (ring) terminal_bell();
    // A silent note waits too, so both tones last 20 hundredths.
    delay_hundredths(note_hundredths);
}

} // namespace

void beep(int kind) {
    tones.kind = kind;
    beep_again();
}

void beep_again() {
    if (settings.sound_off == 1) return;
    bool error = tones.kind == tone_error;
    if (error) {
        ++tones_sounded.error;
    } else {
        ++tones_sounded.confirm;
    }
    // The error tone rings on both notes, the confirmation on the first only.
    note(true);
    note(error);
}

void tone_reset_state() {
    tones = ToneState{};
}
