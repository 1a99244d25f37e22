/*
 * Sounds a tone as two timed notes and remembers its kind, so that beep_again can repeat it.
 */
#include "ui/tone.h"

#include "core/settings.h"
#include "platform/terminal.h"
#include "ui/input.h"

int tone_kind = tone_confirm;
ToneCounts tones_sounded{};

namespace {

constexpr unsigned note_hundredths = 10;

void note(bool ring) {
    if (ring) terminal_bell();
    // A silent note waits too, so both tones last 20 hundredths.
    delay_hundredths(note_hundredths);
}

} // namespace

void beep(int kind) {
    tone_kind = kind;
    beep_again();
}

void beep_again() {
    // Sound off skips the count and the delay as well.
    if (settings.sound_off == 1) return;
    bool error = tone_kind == tone_error;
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
    tone_kind = tone_confirm;
    tones_sounded = ToneCounts{};
}
