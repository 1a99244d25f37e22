/*
 * Feeds terminal byte sequences to the key decoder and compares the key and mouse events that come
 * out. The decoder keeps unfinished input between calls: key_decoder_feed emits what is already
 * certain, and key_decoder_timeout settles the rest, as when the wait after an Esc runs out. Most
 * tests go through decode, which does both on a fresh decoder, while keys_of reduces the events to
 * keys. Tests about timing, split input or decoder settings hold a KeyDecoder of their own.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pass a decoder in use to set its options beforehand or to keep its state from call to call;
// otherwise a new one serves this call alone. With settle false, an unfinished sequence stays
// pending and yields no event.
std::vector<InputEvent> decode(const std::string& bytes, bool settle = true, KeyDecoder* use = nullptr) {
    KeyDecoder local;
    KeyDecoder& d = use ? *use : local;
    std::vector<InputEvent> out;
    key_decoder_feed(d, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, out);
    if (settle) key_decoder_timeout(d, out);
    return out;
}

// Mouse events are dropped, but turns of the wheel remain, because the decoder reports them as
// keys.
std::vector<Key> keys_of(const std::vector<InputEvent>& events) {
    std::vector<Key> keys;
    for (const InputEvent& e : events)
        if (e.kind == InputEventKind::key) keys.push_back(e.key);
    return keys;
}

struct KeyCase {
    const char* name;
    std::string bytes;
    Key key;
};

} // namespace

TEST(KeyDecoder, SequencesOfCommonTerminals) {
    // A key holds the scan code in its high byte and the character in its low byte: "a" is 0x1E61,
    // scan code 0x1E and character 0x61. Alt-A keeps the scan code with no character, 0x1E00, as
    // cursor and function keys do. Text found in code page 437 but on no key has scan code 0, such
    // as 0x0082 for e acute. Where a letter follows Esc the literal is split, since a hex escape
    // would swallow an a or b.
    const KeyCase cases[] = {
        {"a", "a", 0x1E61},
        {"A", "A", 0x1E41},
        {"1", "1", 0x0231},
        {"#", "#", 0x0423},
        {"space", " ", 0x3920},
        {"enter", "\r", 0x1C0D},
        {"tab", "\t", 0x0F09},
        {"backspace (DEL)", "\x7F", 0x0E08},
        {"backspace (BS)", "\x08", 0x0E08},
        {"ctrl-a", "\x01", 0x1E01},
        {"ctrl-b", "\x02", 0x3002},
        {"ctrl-c", "\x03", 0x2E03},
        {"ctrl-s", "\x13", 0x1F13},
        {"ctrl-q", "\x11", 0x1011},
        {"ctrl-x", "\x18", 0x2D18},
        {"up (xterm normal)", "\x1B[A", 0x4800},
        {"up (xterm application)", "\x1BOA", 0x4800},
        {"down", "\x1B[B", 0x5000},
        {"right", "\x1B[C", 0x4D00},
        {"left", "\x1B[D", 0x4B00},
        {"home (xterm)", "\x1B[H", 0x4700},
        {"home (xterm application)", "\x1BOH", 0x4700},
        {"home (tmux, screen, linux)", "\x1B[1~", 0x4700},
        {"home (rxvt)", "\x1B[7~", 0x4700},
        {"end (xterm)", "\x1B[F", 0x4F00},
        {"end (tmux, screen, linux)", "\x1B[4~", 0x4F00},
        {"end (rxvt)", "\x1B[8~", 0x4F00},
        {"insert", "\x1B[2~", 0x5200},
        {"delete", "\x1B[3~", 0x5300},
        {"page up", "\x1B[5~", 0x4900},
        {"page down", "\x1B[6~", 0x5100},
        {"f1 (xterm)", "\x1BOP", 0x3B00},
        {"f2 (xterm)", "\x1BOQ", 0x3C00},
        {"f4 (xterm)", "\x1BOS", 0x3E00},
        {"f1 (linux)", "\x1B[[A", 0x3B00},
        {"f5 (linux)", "\x1B[[E", 0x3F00},
        {"f1 (rxvt)", "\x1B[11~", 0x3B00},
        {"f5", "\x1B[15~", 0x3F00},
        {"f8", "\x1B[19~", 0x4200},
        {"f9", "\x1B[20~", 0x4300},
        {"f10", "\x1B[21~", 0x4400},
        {"shift-f1 still f1", "\x1B[1;2P", 0x3B00},
        {"ctrl-left", "\x1B[1;5D", 0x7300},
        {"ctrl-right", "\x1B[1;5C", 0x7400},
        {"shift-up is up", "\x1B[1;2A", 0x4800},
        {"alt-a", "\x1B" "a", 0x1E00},
        {"alt-b", "\x1B" "b", 0x3000},
        {"alt-i", "\x1B" "i", 0x1700},
        {"alt-p (shifted)", "\x1B" "P", 0x1900},
        {"alt-1", "\x1B" "1", 0x7800},
        {"e acute", "\xC3\xA9", 0x0082},
        {"box drawing typed", "\xE2\x95\x90", 0x00CD},
        {"a character code page 437 lacks", "\xE6\x97\xA5", character_key(U'日')},
        {"the euro sign", "\xE2\x82\xAC", character_key(U'€')},
        {"a glyph of the control range", "\xE2\x98\xBA", character_key(U'☺')},
        {"beyond the first plane", "\xF0\x9F\x98\x80", character_key(U'\U0001F600')},
        {"keypad 5 in application mode", "\x1BOu", 0x4C00},
        {"keypad 1 is End", "\x1BOq", 0x4F00},
        {"keypad 2 is Down", "\x1BOr", 0x5000},
        {"keypad 8 is Up", "\x1BOx", 0x4800},
        {"keypad 0 is Ins", "\x1BOp", 0x5200},
        {"keypad 9 is PgUp", "\x1BOy", 0x4900},
        {"keypad point is Del", "\x1BOn", 0x5300},
        {"keypad enter", "\x1BOM", 0x1C0D},
    };
    for (const KeyCase& c : cases) {
        std::vector<Key> keys = keys_of(decode(c.bytes));
        // Must stop the test here: with no key decoded, keys[0] below would read past the end.
        ASSERT_EQ(keys.size(), 1u) << c.name;
        EXPECT_EQ(keys[0], c.key) << c.name;
    }
}

// A character key carries its code point and reads as no character and no scan code to
// every screen that looks at the BIOS pair; in Latin-1, a byte without a code page 437
// glyph is one too.
TEST(KeyDecoder, CharacterKeysCarryTheirCodePoint) {
    Key k = keys_of(decode("\xE6\x97\xA5")).at(0);
    EXPECT_TRUE(is_character_key(k));
    EXPECT_EQ(key_code_point(k), U'日');
    EXPECT_EQ(key_char(k), 0);
    EXPECT_EQ(key_scan(k), 0);
    EXPECT_FALSE(is_character_key(key_esc));
    // An ordinary pair with scan code 0 is not a character key, so it has no code point even
    // though 0x82 stands for a letter.
    EXPECT_EQ(key_code_point(make_key(0, 0x82)), 0u);
    KeyDecoder latin1;
    // In UTF-8 both bytes of the next line would start longer characters. In Latin-1 each is a
    // letter by itself: 0xE9 has a code page 437 glyph and becomes 0x82, while 0xC3 has none and
    // becomes a character key.
    latin1.utf8 = false;
    EXPECT_EQ(keys_of(decode("\xE9\xC3", true, &latin1)),
              (std::vector<Key>{make_key(0, 0x82), character_key(U'Ã')}));
}

TEST(KeyDecoder, LoneEscWaitsForTheDelay) {
    KeyDecoder d;
    std::vector<InputEvent> out;
    std::string esc = "\x1B";
    key_decoder_feed(d, {reinterpret_cast<const uint8_t*>(esc.data()), 1}, out);
    // An Esc alone may be the start of a sequence or of an Alt key, so nothing can be reported
    // until more bytes or the timeout arrive.
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(key_decoder_has_pending(d));
    key_decoder_timeout(d, out);
    ASSERT_EQ(keys_of(out), std::vector<Key>{key_esc});
    EXPECT_FALSE(key_decoder_has_pending(d));
}

TEST(KeyDecoder, EscFollowedSoonIsAltOrASequence) {
    EXPECT_EQ(keys_of(decode("\x1B" "x")), std::vector<Key>{0x2D00});
    // A second Esc does not make an Alt key; both come out as plain Esc.
    EXPECT_EQ(keys_of(decode("\x1B\x1B")), (std::vector<Key>{key_esc, key_esc}));
    // Esc then a key that has no Alt form: both, in order.
    EXPECT_EQ(keys_of(decode("\x1B" ";")), (std::vector<Key>{key_esc, 0x273B}));
}

TEST(KeyDecoder, IncompleteSequenceAtTheDelayIsTypedText) {
    // Nothing may be lost when a sequence breaks off: its bytes come out as the keys they would be
    // if typed, Esc and then "[".
    EXPECT_EQ(keys_of(decode("\x1B[")), (std::vector<Key>{key_esc, 0x1A5B}));
}

TEST(KeyDecoder, BytesArrivingOneByOneDecodeTheSame) {
    // Mixes plain letters, escape sequences of different lengths, a mouse press and release, and a
    // two-byte character, so that the cuts fall inside each form.
    std::string stream = "a\x1B[A\x1B[15~\x1BOP\x1B[<0;10;5M\x1B[<0;10;5m\xC3\xA9z";
    KeyDecoder whole;
    std::vector<InputEvent> at_once = decode(stream, true, &whole);
    KeyDecoder split;
    std::vector<InputEvent> one_by_one;
    for (char c : stream) {
        // Each byte goes in with a call of its own and no timeout between them, so the decoder has
        // to carry the partial sequence from call to call.
        uint8_t b = uint8_t(c);
        key_decoder_feed(split, {&b, 1}, one_by_one);
    }
    key_decoder_timeout(split, one_by_one);
    // Equal counts are required first, because the loop indexes both lists.
    ASSERT_EQ(at_once.size(), one_by_one.size());
    for (std::size_t i = 0; i < at_once.size(); ++i) {
        EXPECT_EQ(at_once[i].kind, one_by_one[i].kind);
        EXPECT_EQ(at_once[i].key, one_by_one[i].key);
        EXPECT_EQ(at_once[i].mouse.buttons, one_by_one[i].mouse.buttons);
    }
}

TEST(KeyDecoder, SgrMouseReportsTrackTheButtonsHeld) {
    // An SGR report gives button, column and row, and ends in M for a press or motion and m for a
    // release. Adding 32 to the button marks motion, so 32 is a drag with the left button and 34
    // one with the right.
    std::vector<InputEvent> e = decode("\x1B[<0;10;5M\x1B[<32;12;6M\x1B[<0;12;6m\x1B[<2;1;1M\x1B[<34;3;3M\x1B[<2;1;1m");
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].kind, InputEventKind::mouse);
    // Reports count columns and rows from 1 and events from 0: 10;5 becomes column 9, row 4.
    EXPECT_EQ(e[0].mouse.col, 9);
    EXPECT_EQ(e[0].mouse.row, 4);
    EXPECT_EQ(e[0].mouse.buttons, mouse_bit_left);
    EXPECT_EQ(e[1].mouse.col, 11) << "a drag moves with the button down";
    EXPECT_EQ(e[1].mouse.buttons, mouse_bit_left);
    EXPECT_EQ(e[2].mouse.buttons, 0);
    EXPECT_EQ(e[3].mouse.buttons, mouse_bit_right);
    EXPECT_EQ(e[4].mouse.buttons, mouse_bit_right) << "motion keeps what is held";
    EXPECT_EQ(e[5].mouse.buttons, 0);
}

// Motion reports name the button held (32 + button) or none (35): a release the terminal
// never sent ends with the next motion, and a press it never sent starts with one.
TEST(KeyDecoder, MotionReportsCarryTheButtonState) {
    // The second report decides the state. Alt adds 8 to the code, so 40 is 32 + 8, the left
    // button still held, and 43 is 35 + 8, no button. The decoder has to take the 8 out before it
    // compares.
    struct Case {
        const char* bytes;
        uint8_t last_buttons;
    } const cases[] = {
        {"\x1B[<0;10;5M\x1B[<35;11;5M", 0},                // left release lost
        {"\x1B[<2;10;5M\x1B[<35;11;5M", 0},                // right release lost
        {"\x1B[<0;10;5M\x1B[<32;11;5M", mouse_bit_left},   // a drag
        {"\x1B[<35;11;5M\x1B[<34;11;6M", mouse_bit_right}, // its press lost
        {"\x1B[<0;10;5M\x1B[<40;11;5M", mouse_bit_left},   // with Alt: still the left button
        {"\x1B[<0;10;5M\x1B[<43;11;5M", 0},                // with Alt, nothing held
    };
    for (const Case& c : cases) {
        std::vector<InputEvent> e = decode(c.bytes);
        // The + 1 skips the leading Esc, so that the message does not start with a control
        // character.
        ASSERT_EQ(e.size(), 2u) << c.bytes + 1;
        EXPECT_EQ(e[1].kind, InputEventKind::mouse);
        EXPECT_EQ(e[1].mouse.buttons, c.last_buttons) << c.bytes + 1;
    }
}

TEST(KeyDecoder, MiddleButtonAndWheel) {
    // Button 1 is the middle one. Codes 64 and 65 are the wheel, which has no release: each report
    // gives one Up or Down key and leaves the held buttons alone.
    std::vector<InputEvent> e = decode("\x1B[<1;5;5M\x1B[<1;5;5m\x1B[<64;5;5M\x1B[<65;5;5M");
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].mouse.buttons, mouse_bit_middle);
    EXPECT_EQ(e[1].mouse.buttons, 0);
    EXPECT_EQ(e[2].key, key_up);
    EXPECT_EQ(e[3].key, key_down);
}

TEST(KeyDecoder, X10MouseReports) {
    // The older form sends button, column and row as single bytes, each raised by 32. Column 20
    // and row 3 count from 1, which gives 19 and 2. Code 3 means release and does not say which
    // button, so all are cleared.
    std::string press = std::string("\x1B[M") + char(32 + 0) + char(32 + 20) + char(32 + 3);
    std::string release = std::string("\x1B[M") + char(32 + 3) + char(32 + 20) + char(32 + 3);
    std::vector<InputEvent> e = decode(press + release);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].mouse.col, 19);
    EXPECT_EQ(e[0].mouse.row, 2);
    EXPECT_EQ(e[0].mouse.buttons, mouse_bit_left);
    EXPECT_EQ(e[1].mouse.buttons, 0);
}

TEST(KeyDecoder, KnownSequencesOfTheTerminalDescription) {
    KeyDecoder d;
    // A sequence from the terminal description is matched in addition to the built-in ones.
    d.known_sequences.push_back({"\x1B[Z9", key_f(9)});
    EXPECT_EQ(keys_of(decode("\x1B[Z9", true, &d)), std::vector<Key>{key_f(9)});
    // The same decoder gets only the beginning of the known sequence. At the timeout it comes out
    // as typed text, Esc, "[" and "Z", not as F9.
    EXPECT_EQ(keys_of(decode("\x1B[Z", true, &d)), (std::vector<Key>{key_esc, 0x1A5B, 0x2C5A}));
}

TEST(KeyDecoder, GarbageNeverStallsTheDecoder) {
    std::string noise;
    // Odd positions are Esc, so the 300th byte is one, and the q added after the loop must pair
    // with it. A decoder still stuck in the noise would not end on Alt-Q.
    for (int i = 0; i < 300; ++i) noise += char(i % 2 ? '\x1B' : '[');
    noise += "q";
    std::vector<Key> keys = keys_of(decode(noise));
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), 0x1000) << "the last Esc and q make Alt-Q";
}
