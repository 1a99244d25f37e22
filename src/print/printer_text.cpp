/*
 * Turns pieces of UTF-8 into code page 437 bytes, with the decoder kept between calls so that a
 * sequence cut at the end of a piece goes on in the next; finish_cp437 must follow the last piece.
 */
#include "print/printer_text.h"

#include <cstring>

namespace {

std::size_t put_char(char32_t ch, uint8_t* out) {
    int columns = char_columns(ch);
    if (columns == 0) return 0;
    uint8_t b = cp437_byte_for(ch);
    out[0] = b;
    if (columns == 1) return 1;
    out[1] = b;
    return 2;
}

} // namespace

std::size_t transcode_to_cp437(Cp437Transcoder& t, std::span<const uint8_t> piece, uint8_t* out) {
    std::size_t o = 0;
    const uint8_t* p = piece.data();
    std::size_t n = piece.size();
    for (std::size_t i = 0; i < n;) {
        // In the middle of a sequence even an ASCII byte must go to the decoder, which has to
        // report the broken bytes before it.
        if (p[i] < 0x80 && utf8_idle(t.decoder)) {
            // A run of ASCII goes across as it is.
            std::size_t run = i;
            while (run < n && p[run] < 0x80) ++run;
            std::memcpy(out + o, p + i, run - i);
            o += run - i;
            i = run;
            continue;
        }
        Utf8Step step = utf8_feed(t.decoder, p[i++]);
        // The '?' bytes go first, as the bad bytes came before the character.
        std::memset(out + o, cp437_fallback, step.bad);
        o += step.bad;
        if (step.has_char) o += put_char(step.ch, out + o);
    }
    return o;
}

std::size_t finish_cp437(Cp437Transcoder& t, uint8_t* out) {
    std::size_t bad = utf8_finish(t.decoder);
    std::memset(out, cp437_fallback, bad);
    return bad;
}
