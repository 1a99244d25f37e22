// Keys as the BIOS keyboard service delivers them: scan code in the high byte,
// character in the low byte (0 for extended keys). A typed character that code page 437
// has no byte for (日, €, ☺) is a character key: a flag bit and its code point, read as
// scan code 0 and character 0, so every screen but the line editor takes it for an
// extended key it does not know.
#pragma once

#include <array>
#include <cstdint>

using Key = uint32_t;

constexpr Key character_key_flag = 0x80000000;

constexpr bool is_character_key(Key k) {
    return (k & character_key_flag) != 0;
}
constexpr uint8_t key_char(Key k) {
    return is_character_key(k) ? 0 : uint8_t(k & 0xFF);
}
constexpr uint8_t key_scan(Key k) {
    return is_character_key(k) ? 0 : uint8_t(k >> 8);
}
constexpr Key make_key(uint8_t scan, uint8_t ch) {
    return Key((scan << 8) | ch);
}
constexpr Key character_key(char32_t code_point) {
    return character_key_flag | Key(code_point & 0x1FFFFF);
}
constexpr char32_t key_code_point(Key k) {
    return is_character_key(k) ? char32_t(k & 0x1FFFFF) : 0;
}

constexpr Key key_esc = 0x011B;
constexpr Key key_enter = 0x1C0D;
constexpr Key key_tab = 0x0F09;
constexpr Key key_shift_tab = 0x0F00;
constexpr Key key_backspace = 0x0E08;
constexpr Key key_space = 0x3920;

constexpr uint8_t scan_f1 = 0x3B;
constexpr uint8_t scan_f2 = 0x3C;
constexpr uint8_t scan_f3 = 0x3D;
constexpr uint8_t scan_f4 = 0x3E;
constexpr uint8_t scan_f5 = 0x3F;
constexpr uint8_t scan_f6 = 0x40;
constexpr uint8_t scan_f7 = 0x41;
constexpr uint8_t scan_f8 = 0x42;
constexpr uint8_t scan_f9 = 0x43;
constexpr uint8_t scan_f10 = 0x44;
constexpr uint8_t scan_f11 = 0x85;
constexpr uint8_t scan_f12 = 0x86;
constexpr uint8_t scan_home = 0x47;
constexpr uint8_t scan_up = 0x48;
constexpr uint8_t scan_pgup = 0x49;
constexpr uint8_t scan_left = 0x4B;
constexpr uint8_t scan_right = 0x4D;
constexpr uint8_t scan_end = 0x4F;
constexpr uint8_t scan_down = 0x50;
constexpr uint8_t scan_pgdn = 0x51;
constexpr uint8_t scan_ins = 0x52;
constexpr uint8_t scan_del = 0x53;
constexpr uint8_t scan_ctrl_left = 0x73;
constexpr uint8_t scan_ctrl_right = 0x74;
constexpr uint8_t scan_ctrl_end = 0x75;
constexpr uint8_t scan_ctrl_pgdn = 0x76;
constexpr uint8_t scan_ctrl_home = 0x77;
constexpr uint8_t scan_ctrl_pgup = 0x84;
constexpr uint8_t scan_ctrl_up = 0x8D;
constexpr uint8_t scan_ctrl_down = 0x91;

constexpr Key key_f(int n) {
    return make_key(n <= 10 ? uint8_t(scan_f1 + n - 1) : uint8_t(scan_f11 + n - 11), 0);
}
constexpr Key key_up = make_key(scan_up, 0);
constexpr Key key_down = make_key(scan_down, 0);
constexpr Key key_left = make_key(scan_left, 0);
constexpr Key key_right = make_key(scan_right, 0);
constexpr Key key_home = make_key(scan_home, 0);
constexpr Key key_end = make_key(scan_end, 0);
constexpr Key key_pgup = make_key(scan_pgup, 0);
constexpr Key key_pgdn = make_key(scan_pgdn, 0);
constexpr Key key_ins = make_key(scan_ins, 0);
constexpr Key key_del = make_key(scan_del, 0);

// Scan codes of the US layout, indexed by ASCII 0x20..0x7E.
// clang-format off
inline constexpr std::array<uint8_t, 95> ascii_scan_codes = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35, // space..'/'
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,                                     // '0'..'9'
    0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03,                                                       // ':'..'@'
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,                   // 'A'..'M'
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                   // 'N'..'Z'
    0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29,                                                             // '['..'`'
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,                   // 'a'..'m'
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                   // 'n'..'z'
    0x1A, 0x2B, 0x1B, 0x29,                                                                         // '{'..'~'
};
// clang-format on

// Scan code of the key that carries an ASCII character on a US keyboard (0 if none).
constexpr uint8_t scan_code_of_char(uint8_t ch) {
    if (ch < 0x20 || ch > 0x7E) return 0;
    return ascii_scan_codes[ch - 0x20];
}

// The key pairs of letters with Ctrl and Alt.
constexpr Key ctrl_key(char letter) {
    uint8_t upper = uint8_t(letter & ~0x20);
    return make_key(scan_code_of_char(upper), uint8_t(upper - 0x40));
}
constexpr Key alt_key(char letter) {
    return make_key(scan_code_of_char(uint8_t(letter & ~0x20)), 0);
}
