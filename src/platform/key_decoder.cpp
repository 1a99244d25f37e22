/*
 * Turns the bytes a terminal sends into key events and mouse events. Fed bytes collect in the
 * decoder's pending buffer; decode_pending hands its front to parse_one, which picks a parser by
 * the first byte, and then drops as many bytes as that parser took. A parser that needs more input
 * answers incomplete and emits nothing, so the bytes stay for the next feed, or for
 * key_decoder_timeout when no more come. Besides the pending bytes, the held mouse buttons carry
 * over from one call to the next.
 */
#include "platform/key_decoder.h"

#include "platform/cp437.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t esc = 0x1B;

enum class Parse { complete, incomplete, invalid };

// With incomplete the length is 0 and nothing is dropped. An invalid result still gives the bytes
// to throw away, except from match_known, where invalid with 0 means that no known sequence fits.
struct Parsed {
    Parse result;
    std::size_t length; // bytes taken
};

Key key_for_control(uint8_t b) {
    switch (b) {
    // The scan code keeps this key from being 0, which emit_key would drop.
    case 0x00: return 0x0300;
    case 0x08: return key_backspace;
    case 0x09: return key_tab;
    case 0x0A: return 0x240A;
    case 0x0D: return key_enter;
    case 0x1B: return key_esc;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    case 0x7F: return key_backspace;
    // Adding 0x40 gives the letter held with Ctrl: 0x03 becomes 'C', so the key has the scan code
    // of C and the character 0x03.
    default: return make_key(scan_code_of_char(uint8_t(b + 0x40)), b);
    }
}

Key key_for_ascii(uint8_t b) {
    if (b < 0x20 || b == 0x7F) return key_for_control(b);
    return make_key(scan_code_of_char(b), b);
}

// Gives 0 when the byte has no Alt key, and parse_escape then takes the ESC before it as a key of
// its own. Digits follow the keyboard row, with 0 after 9: '1' is 0x78, '9' is 0x80 and '0' is
// 0x81.
Key alt_of(uint8_t b) {
    if (b >= 'a' && b <= 'z') return alt_key(char(b));
    if (b >= 'A' && b <= 'Z') return alt_key(char(b));
    if (b >= '1' && b <= '9') return make_key(uint8_t(0x78 + b - '1'), 0);
    if (b == '0') return make_key(0x81, 0);
    return 0;
}

// Modifier number of xterm sequences (1 + shift + 2 alt + 4 ctrl).
bool has_ctrl(int modifier) { return modifier > 1 && ((modifier - 1) & 4); }

// Ctrl alone changes the key: modifier 5 (1 + 4) turns scan_left into scan_ctrl_left, while 2
// (shift) or 3 (alt) gives the plain key.
Key navigation_key(uint8_t scan, int modifier) {
    if (has_ctrl(modifier)) {
        switch (scan) {
        case scan_left: return make_key(scan_ctrl_left, 0);
        case scan_right: return make_key(scan_ctrl_right, 0);
        case scan_up: return make_key(scan_ctrl_up, 0);
        case scan_down: return make_key(scan_ctrl_down, 0);
        case scan_home: return make_key(scan_ctrl_home, 0);
        case scan_end: return make_key(scan_ctrl_end, 0);
        case scan_pgup: return make_key(scan_ctrl_pgup, 0);
        case scan_pgdn: return make_key(scan_ctrl_pgdn, 0);
        default: break;
        }
    }
    return make_key(scan, 0);
}

Key letter_final_key(uint8_t final, int modifier) {
    switch (final) {
    case 'A': return navigation_key(scan_up, modifier);
    case 'B': return navigation_key(scan_down, modifier);
    case 'C': return navigation_key(scan_right, modifier);
    case 'D': return navigation_key(scan_left, modifier);
    case 'H': return navigation_key(scan_home, modifier);
    case 'F': return navigation_key(scan_end, modifier);
    case 'P': return key_f(1);
    case 'Q': return key_f(2);
    case 'R': return key_f(3);
    case 'S': return key_f(4);
    case 'Z': return key_shift_tab;
    default: return 0;
    }
}

// The codes have gaps at 16 and 22, hence the three offsets: 15 is F5, 17 is F6, 21 is F10 and 23
// is F11. An unlisted code gives 0, so its sequence is taken without a key.
Key tilde_key(int code, int modifier) {
    switch (code) {
    case 1: case 7: return navigation_key(scan_home, modifier);
    case 2: return key_ins;
    case 3: return key_del;
    case 4: case 8: return navigation_key(scan_end, modifier);
    case 5: return navigation_key(scan_pgup, modifier);
    case 6: return navigation_key(scan_pgdn, modifier);
    case 11: case 12: case 13: case 14: case 15: return key_f(code - 10);
    case 17: case 18: case 19: case 20: case 21: return key_f(code - 11);
    case 23: case 24: return key_f(code - 12);
    default: return 0;
    }
}

// The keypad in application mode: its digits are the cursor keys printed on them, as
// the PC keypad gives them with Num Lock off.
constexpr std::array<Key, 10> keypad_digit_keys = {key_ins,  key_end,  key_down, key_pgdn,
                                                   key_left, 0x4C00,   key_right, key_home,
                                                   key_up,   key_pgup};

// 'p' to 'y' stand for the digits 0 to 9, so 'q' is digit 1 and gives key_end. Finals not listed
// here go to letter_final_key, which makes ESC O A the up key and ESC O P F1.
Key keypad_key(uint8_t final) {
    if (final >= 'p' && final <= 'y') return keypad_digit_keys[std::size_t(final - 'p')];
    switch (final) {
    case 'M': return key_enter;
    case 'j': return key_for_ascii('*');
    case 'k': return key_for_ascii('+');
    case 'm': return key_for_ascii('-');
    case 'n': return key_del;
    case 'o': return key_for_ascii('/');
    default: return letter_final_key(final, 1);
    }
}

struct CsiParams {
    std::array<int, 4> values{};
    int count = 0;
    bool private_less = false; // "<" prefix of SGR mouse reports
};

// "1;5" gives count 2 with values 1 and 5; an empty parameter counts and stays 0, so ";5" also has
// count 2. Digits after a fourth semicolon run into the last slot, which parse_csi does not read.
// Other bytes are skipped.
CsiParams parse_params(const uint8_t* p, std::size_t n) {
    CsiParams cp;
    std::size_t i = 0;
    if (n > 0 && p[0] == '<') {
        cp.private_less = true;
        i = 1;
    }
    bool in_number = false;
    for (; i < n; ++i) {
        if (p[i] >= '0' && p[i] <= '9') {
            if (cp.count == 0) cp.count = 1;
            int& v = cp.values[std::min(cp.count - 1, 3)];
            // The limit keeps a long run of digits from overflowing: a value stops growing at six
            // digits, 999999 at most.
            if (v < 100000) v = v * 10 + (p[i] - '0');
            in_number = true;
        } else if (p[i] == ';') {
            if (cp.count == 0) cp.count = 1;
            if (cp.count < 4) ++cp.count;
            in_number = false;
        }
    }
    (void)in_number;
    return cp;
}

// A key of 0 means none, so parsers can pass on a failed lookup directly; the sequence is still
// taken from the buffer.
void emit_key(Key k, std::vector<InputEvent>& out) {
    if (k != 0) out.push_back(InputEvent::of_key(k));
}

// The low two bits name the button; 3 names none, as in an X10 release or motion with nothing
// held.
uint8_t driver_bit_of(int code) {
    switch (code & 3) {
    case 0: return mouse_bit_left;
    case 1: return mouse_bit_middle;
    case 2: return mouse_bit_right;
    default: return 0;
    }
}

// Reports count cells from 1 and events from 0: column 80 becomes 79, and a stray 0 stays at 0.
int clamp_cell(int v) { return std::clamp(v - 1, 0, 10000); }

// Folds one report into held_buttons and emits the whole button state with the position, so each
// mouse event stands by itself. The wheel leaves the held buttons alone and becomes an arrow key.
// Motion is tested before release, because an X10 motion without a button (code 35) has the
// release bits set too.
void emit_mouse(KeyDecoder& d, int code, int x, int y, bool release, std::vector<InputEvent>& out) {
    if (code & 64) { // wheel: one line per notch
        emit_key((code & 1) ? key_down : key_up, out);
        return;
    }
    uint8_t bit = driver_bit_of(code);
    if (code & 32) {
        // Motion names a held button, or none: a release the terminal lost ends here.
        d.held_buttons = bit ? uint8_t(d.held_buttons | bit) : 0;
    } else if (release) {
        // An SGR release names its button and clears that one; an X10 release names none, so all
        // are cleared.
        d.held_buttons = bit ? uint8_t(d.held_buttons & ~bit) : 0;
    } else {
        d.held_buttons |= bit;
    }
    out.push_back(InputEvent::of_mouse({clamp_cell(x), clamp_cell(y), d.held_buttons}));
}

// The two fixed forms are tested before the parameter scan, since '[' and 'M' are valid final
// bytes and would end the sequence there, leaving the bytes after them to be read as typed keys.
Parsed parse_csi(KeyDecoder& d, const uint8_t* b, std::size_t n, std::vector<InputEvent>& out) {
    // b[0] = ESC, b[1] = '['
    if (n < 3) return {Parse::incomplete, 0};
    if (b[2] == '[') { // Linux console F1 to F5: ESC [ [ A..E
        if (n < 4) return {Parse::incomplete, 0};
        if (b[3] >= 'A' && b[3] <= 'E') emit_key(key_f(b[3] - 'A' + 1), out);
        return {Parse::complete, 4};
    }
    if (b[2] == 'M') { // X10 mouse report: ESC [ M b x y, each offset by 32
        if (n < 6) return {Parse::incomplete, 0};
        int code = b[3] - 32;
        bool release = (code & 3) == 3 && !(code & 64);
        emit_mouse(d, code, b[4] - 32, b[5] - 32, release, out);
        return {Parse::complete, 6};
    }
    // No real sequence has this many parameter bytes: the ones seen so far are dropped,
    // at the same place however the bytes arrive.
    constexpr std::size_t longest = 2 + 40;
    std::size_t i = 2;
    while (i < n && i < longest && b[i] >= 0x20 && b[i] <= 0x3F) ++i;
    // Tested before the end of input: with exactly 42 bytes pending both conditions hold, and
    // waiting for more would move the place of the cut.
    if (i == longest) return {Parse::invalid, longest};
    if (i >= n) return {Parse::incomplete, 0};
    uint8_t final = b[i];
    // The offending byte is not counted, so it is decoded afresh: ESC [ 1 ESC loses three bytes,
    // and the second ESC can start a new sequence.
    if (final < 0x40 || final > 0x7E) return {Parse::invalid, i};
    CsiParams cp = parse_params(b + 2, i - 2);
    std::size_t length = i + 1;
    if (cp.private_less) {
        // ESC [ < 0 ; 10 ; 5 M is the left button pressed at cell 9, 4; a final 'm' is the
        // release.
        if ((final == 'M' || final == 'm') && cp.count >= 3)
            emit_mouse(d, cp.values[0], cp.values[1], cp.values[2], final == 'm', out);
        return {Parse::complete, length};
    }
    // The second parameter is the modifier, 1 (none) when absent: ESC [ 1 ; 5 C is Ctrl-Right.
    int modifier = cp.count >= 2 ? cp.values[1] : 1;
    if (final == '~') {
        emit_key(tilde_key(cp.values[0], modifier), out);
    } else if (final != 'R' || cp.count >= 2) { // a bare CSI R is a cursor report
        emit_key(letter_final_key(final, modifier), out);
    }
    return {Parse::complete, length};
}

// Modifier digits are skipped, not applied: ESC O 5 A gives the plain up key.
Parsed parse_ss3(const uint8_t* b, std::size_t n, std::vector<InputEvent>& out) {
    // b[0] = ESC, b[1] = 'O'; digits may carry a modifier (ESC O 5 A)
    constexpr std::size_t longest = 2 + 8;
    std::size_t i = 2;
    while (i < n && i < longest && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) ++i;
    if (i == longest) return {Parse::invalid, longest};
    if (i >= n) return {Parse::incomplete, 0};
    emit_key(keypad_key(b[i]), out);
    return {Parse::complete, i + 1};
}

// A character typed beyond ASCII: its code page 437 byte, or a character key when code
// page 437 has none above the controls.
Key key_of_character(char32_t cp) {
    int ch = unicode_to_cp437(cp);
    // U+00E9 is 0x82 in code page 437 and becomes that byte with scan code 0.
    return ch >= 0x80 ? make_key(0, uint8_t(ch)) : character_key(cp);
}

// Gives 0 for bytes that cannot lead a character: continuation bytes, 0xC0 and 0xC1 (overlong
// forms), and those above 0xF4.
std::size_t utf8_length(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

Parsed parse_utf8(const uint8_t* b, std::size_t n, std::vector<InputEvent>& out) {
    std::size_t len = utf8_length(b[0]);
    if (len == 0) return {Parse::invalid, 1};
    // The shift leaves the lead byte's payload bits: for C3 A9 the mask is 0x1F, giving 3, and the
    // next byte makes it 0xE9.
    char32_t cp = b[0] & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) {
        if (i >= n) return {Parse::incomplete, 0};
        // The byte that breaks the character is kept: C3 41 drops C3, then types 'A'.
        if ((b[i] & 0xC0) != 0x80) return {Parse::invalid, i};
        cp = (cp << 6) | (b[i] & 0x3F);
    }
    emit_key(key_of_character(cp), out);
    return {Parse::complete, len};
}

// A known sequence that the pending bytes start with (complete), or could still become.
Parsed match_known(const KeyDecoder& d, const uint8_t* b, std::size_t n, std::vector<InputEvent>& out) {
    bool prefix_of_some = false;
    const KnownSequence* best = nullptr;
    for (const KnownSequence& s : d.known_sequences) {
        std::size_t len = s.bytes.size();
        // An empty sequence would match whatever is pending.
        if (len == 0) continue;
        if (n >= len && std::memcmp(b, s.bytes.data(), len) == 0) {
            if (!best || len > best->bytes.size()) best = &s;
        } else if (n < len && std::memcmp(b, s.bytes.data(), n) == 0) {
            prefix_of_some = true;
        }
    }
    // The longest match wins, but it is held back while a still longer sequence could be arriving,
    // or the rest of that one would come out as separate keys.
    if (best && !prefix_of_some) {
        emit_key(best->key, out);
        return {Parse::complete, best->bytes.size()};
    }
    if (prefix_of_some) return {Parse::incomplete, 0};
    return {Parse::invalid, 0};
}

// The terminal's own sequences come first, so they override the built-in forms. Where ESC turns
// out to be a key by itself, one byte is taken and the next is decoded on its own: ESC and a space
// give Esc, then space.
Parsed parse_escape(KeyDecoder& d, const uint8_t* b, std::size_t n, std::vector<InputEvent>& out) {
    if (n < 2) return {Parse::incomplete, 0};
    Parsed known = match_known(d, b, n, out);
    if (known.result != Parse::invalid) return known;
    if (b[1] == '[') return parse_csi(d, b, n, out);
    if (b[1] == 'O') return parse_ss3(b, n, out);
    if (b[1] == esc) {
        emit_key(key_esc, out);
        // The second ESC stays pending, as it may begin a sequence.
        return {Parse::complete, 1};
    }
    Key alt = alt_of(b[1]);
    if (alt != 0) {
        emit_key(alt, out);
        return {Parse::complete, 2};
    }
    emit_key(key_esc, out);
    return {Parse::complete, 1};
}

// Needs at least one byte.
Parsed parse_one(KeyDecoder& d, const uint8_t* b, std::size_t n, std::vector<InputEvent>& out) {
    uint8_t first = b[0];
    if (first == esc) return parse_escape(d, b, n, out);
    if (first < 0x80) {
        emit_key(key_for_ascii(first), out);
        return {Parse::complete, 1};
    }
    if (d.utf8) return parse_utf8(b, n, out);
    emit_key(key_of_character(char32_t(first)), out); // Latin-1
    return {Parse::complete, 1};
}

void drop_front(KeyDecoder& d, std::size_t count) {
    count = std::min(count, d.pending_count);
    std::memmove(d.pending.data(), d.pending.data() + count, d.pending_count - count);
    d.pending_count -= count;
}

void decode_pending(KeyDecoder& d, std::vector<InputEvent>& out) {
    while (d.pending_count > 0) {
        Parsed p = parse_one(d, d.pending.data(), d.pending_count, out);
        if (p.result == Parse::incomplete) {
            // Incomplete with a full buffer could never be resolved, so one byte goes. This keeps
            // the buffer from being full on return, which key_decoder_feed relies on when it
            // stores the next byte.
            if (d.pending_count < d.pending.size()) return;
            p = {Parse::invalid, 1}; // nothing that long is a sequence
        }
        // At least one byte goes each round, so the loop ends.
        drop_front(d, std::max<std::size_t>(p.length, 1));
    }
}

} // namespace

void key_decoder_feed(KeyDecoder& d, std::span<const uint8_t> bytes, std::vector<InputEvent>& out) {
    for (uint8_t b : bytes) {
        d.pending[d.pending_count++] = b;
        if (d.pending_count == d.pending.size()) decode_pending(d, out);
    }
    decode_pending(d, out);
}

// Leaves nothing pending: ESC [ becomes Esc and then '['. Each round drops at least one byte, and
// the loop repeats because decode_pending may stop at another unfinished sequence. The caller
// decides when the delay has passed.
void key_decoder_timeout(KeyDecoder& d, std::vector<InputEvent>& out) {
    // What is pending was typed, not sent as a sequence: a lone Esc first, then the rest.
    while (d.pending_count > 0) {
        if (d.pending[0] == esc) {
            emit_key(key_esc, out);
            drop_front(d, 1);
            decode_pending(d, out);
        } else {
            // an incomplete multi-byte character: drop its lead byte and go on
            drop_front(d, 1);
            decode_pending(d, out);
        }
    }
}
