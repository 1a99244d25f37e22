// Turns the byte stream a terminal sends into BIOS key pairs and mouse reports.
// Pure: no terminal needed, so it is tested and fuzzed on byte strings.
#pragma once

#include "platform/keys.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Mouse buttons in the driver's bit order.
constexpr uint8_t mouse_bit_left = 1;
constexpr uint8_t mouse_bit_right = 2;
constexpr uint8_t mouse_bit_middle = 4;

struct MouseReport {
    int col = 0; // 0-based text column
    int row = 0;
    uint8_t buttons = 0; // buttons held after this report
};

enum class InputEventKind : uint8_t { key, mouse };

struct InputEvent {
    InputEventKind kind = InputEventKind::key;
    Key key = 0;
    MouseReport mouse{};

    static InputEvent of_key(Key k) { return {InputEventKind::key, k, {}}; }
    static InputEvent of_mouse(MouseReport m) { return {InputEventKind::mouse, 0, m}; }
};

// An extra sequence for one key, as the terminal description names it.
struct KnownSequence {
    std::string bytes;
    Key key;
};

struct KeyDecoder {
    std::array<uint8_t, 64> pending{};
    std::size_t pending_count = 0;
    bool utf8 = true;         // multi-byte input is UTF-8 (else Latin-1)
    uint8_t held_buttons = 0; // mouse buttons down, as reported so far
    std::vector<KnownSequence> known_sequences;
};

// Decodes `bytes` after what is pending; complete events are appended to `out`.
// An incomplete sequence (a lone Esc above all) stays pending.
void key_decoder_feed(KeyDecoder& d, std::span<const uint8_t> bytes, std::vector<InputEvent>& out);

// Called when no byte followed within the Esc delay: what is pending is taken as typed keys.
void key_decoder_timeout(KeyDecoder& d, std::vector<InputEvent>& out);

inline bool key_decoder_has_pending(const KeyDecoder& d) { return d.pending_count != 0; }
