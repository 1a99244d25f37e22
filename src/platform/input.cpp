#include "platform/input.h"

#include "platform/clock.h"
#include "platform/mouse_driver.h"
#include "platform/terminal.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

namespace {

constexpr int esc_delay_ms = 25;
constexpr uint64_t busy_present_interval_ms = 40;

struct InputState {
    bool scripted = false;
    std::vector<std::function<void()>> calls;
    KeyDecoder decoder;
    std::deque<InputEvent> events;
    uint64_t last_byte_ms = 0;
    // Whether the program read the mouse since its last wait: a loop that reads the mouse
    // takes each report itself, so the wait must not move the driver on in its place.
    bool mouse_polled = false;
    uint64_t last_present_ms = 0;
};

InputState input;

void script_exhausted() {
    std::fputs("input script exhausted: the program waited for input the test did not give\n", stderr);
    std::abort();
}

void take_decoded(std::vector<InputEvent>& decoded) {
    for (InputEvent& e : decoded) input.events.push_back(e);
    decoded.clear();
}

void present_now() {
    terminal_present();
    input.last_present_ms = clock_steady_ms();
}

// Test callbacks at the front of the script run as soon as the program looks for input.
void run_script_calls(bool pausing = false) {
    while (input.scripted && !input.events.empty() && input.events.front().kind == InputEventKind::script_call) {
        if (pausing && !input.events.front().at_pause) return;
        std::function<void()> call = std::move(input.calls[input.events.front().call_index]);
        input.events.pop_front();
        if (call) call();
    }
}

// Reads what the terminal has sent, decodes it, and settles a lone Esc after its delay.
void pump_terminal() {
    if (input.scripted) return;
    terminal_service_signals();
    std::array<uint8_t, 512> buffer;
    std::vector<InputEvent> decoded;
    uint64_t now = clock_steady_ms();
    for (int round = 0; round < 16; ++round) {
        int n = terminal_read(buffer.data(), int(buffer.size()));
        if (n <= 0) break;
        key_decoder_feed(input.decoder, {buffer.data(), std::size_t(n)}, decoded);
        input.last_byte_ms = now;
    }
    if (key_decoder_has_pending(input.decoder) && now - input.last_byte_ms >= esc_delay_ms)
        key_decoder_timeout(input.decoder, decoded);
    take_decoded(decoded);
    if (terminal_too_small()) {
        // Typed blind: the screen cannot be seen, so the keys are not taken.
        input.events.clear();
    }
    // Long work that never waits still shows its progress now and then.
    if (now - input.last_present_ms >= busy_present_interval_ms) present_now();
}

bool is_mouse_event(const InputEvent& e) {
    return e.kind == InputEventKind::mouse || e.kind == InputEventKind::mouse_hold;
}



// Applies one mouse event; returns whether it changed the buttons.
bool apply_mouse_event(InputEvent& e) {
    if (e.kind == InputEventKind::mouse_hold) return false;
    uint8_t before = mouse_driver.buttons;
    mouse_driver_apply(e.mouse);
    return mouse_driver.buttons != before;
}

// Scripted: strictly in order, one event per poll. Terminal: all moves up to the next
// button change, passing over keys typed meanwhile.
bool apply_next_mouse_events() {
    if (input.scripted) {
        if (input.events.empty() || !is_mouse_event(input.events.front())) return false;
        InputEvent& e = input.events.front();
        if (e.kind == InputEventKind::mouse_hold && --e.hold_polls > 0) return true;
        apply_mouse_event(e);
        input.events.pop_front();
        return true;
    }
    bool applied = false;
    for (auto it = input.events.begin(); it != input.events.end();) {
        if (!is_mouse_event(*it)) {
            ++it;
            continue;
        }
        bool changed = apply_mouse_event(*it);
        it = input.events.erase(it);
        applied = true;
        if (changed) break;
    }
    return applied;
}

bool key_queued() {
    if (input.scripted) {
        if (input.events.empty()) return false;
        const InputEvent& e = input.events.front();
        return e.kind == InputEventKind::key && !e.needs_wait;
    }
    for (const InputEvent& e : input.events)
        if (!is_mouse_event(e)) return true;
    return false;
}

} // namespace

void input_use_script() {
    input = InputState{};
    input.scripted = true;
    mouse_driver.installed = true;
    clock_use_virtual({1992, 1, 5, 0}, {10, 0, 0, 0});
}

bool input_is_scripted() { return input.scripted; }

// A scripted key is typed when the program waits for input, as a user who sees the
// screen types; only keys marked as typed ahead reach a program that merely looks.
void input_script_key(Key key) {
    InputEvent e = InputEvent::of_key(key);
    e.needs_wait = true;
    input.events.push_back(e);
}

void input_script_typeahead(Key key) {
    InputEvent e = InputEvent::of_key(key);
    e.typeahead = true;
    input.events.push_back(e);
}

void input_script_bytes(std::string_view bytes) {
    std::vector<InputEvent> decoded;
    key_decoder_feed(input.decoder,
                     {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, decoded);
    key_decoder_timeout(input.decoder, decoded);
    for (InputEvent& e : decoded) e.needs_wait = e.kind == InputEventKind::key;
    take_decoded(decoded);
}

void input_script_mouse(int col, int row, uint8_t buttons) {
    input.events.push_back(InputEvent::of_mouse({col, row, buttons}));
}

void input_script_mouse_hold(int polls) {
    InputEvent e;
    e.kind = InputEventKind::mouse_hold;
    e.hold_polls = polls;
    input.events.push_back(e);
}

void input_script_call(std::function<void()> check, bool at_pause) {
    InputEvent e;
    e.kind = InputEventKind::script_call;
    e.at_pause = at_pause;
    e.call_index = int(input.calls.size());
    input.calls.push_back(std::move(check));
    input.events.push_back(e);
}

bool input_script_done() { return input.events.empty(); }

void input_script_clear() { input.events.clear(); }

void input_use_terminal() {
    input = InputState{};
    input.decoder.utf8 = terminal_info.utf8;
    input.decoder.known_sequences = terminal_key_sequences();
    mouse_driver.installed = terminal_info.mouse;
}

bool input_key_available() {
    pump_terminal();
    return key_queued();
}

Key input_take_key() {
    if (!input_key_available()) return 0;
    for (auto it = input.events.begin(); it != input.events.end(); ++it) {
        if (is_mouse_event(*it)) continue;
        Key k = it->key;
        input.events.erase(it);
        return k;
    }
    return 0;
}

int input_discard_typeahead(int limit) {
    int discarded = 0;
    // A script's keys are typed when the program waits for them, unless marked as
    // typed ahead; the terminal's are all typed ahead.
    while (discarded < limit && input_key_available()) {
        if (input.scripted && !input.events.front().typeahead) break;
        input_take_key();
        ++discarded;
    }
    return discarded;
}

void input_poll_mouse() {
    pump_terminal();
    apply_next_mouse_events();
    input.mouse_polled = true;
}

void input_present() {
    // A pause shows the screen: a test's look at it belongs here too.
    if (input.scripted) {
        run_script_calls(true);
        return;
    }
    present_now();
}

static bool mouse_report_queued() {
    for (const InputEvent& e : input.events)
        if (is_mouse_event(e)) return true;
    return false;
}

// Something for the caller: a key, or a mouse report it reads itself or that the wait
// hands to the driver for a caller that does not read the mouse.
static bool input_for_caller() {
    if (key_queued()) return true;
    bool polled = std::exchange(input.mouse_polled, false);
    if (polled && mouse_report_queued()) return true;
    return apply_next_mouse_events();
}

void input_wait() {
    if (input.scripted) {
        run_script_calls();
        if (input.events.empty()) script_exhausted();
        InputEvent& front = input.events.front();
        if (front.kind == InputEventKind::key) {
            front.needs_wait = false;
            return;
        }
        input_for_caller();
        return;
    }
    for (;;) {
        pump_terminal();
        if (input_for_caller()) return;
        present_now();
        int timeout = key_decoder_has_pending(input.decoder) ? esc_delay_ms : -1;
        terminal_wait(timeout);
        // A resize only redraws; the caller's wait goes on.
    }
}

bool input_escape_typed() {
    pump_terminal();
    for (const InputEvent& e : input.events)
        if (e.kind == InputEventKind::key && !e.needs_wait && key_char(e.key) == 0x1B) return true;
    return false;
}
