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
    // The terminal's mouse reports reach the driver as they are read; a wait ends on them.
    bool mouse_news = false;
    bool quit_asked = false; // Esc typed on the size notice
    void (*quit_handler)() = nullptr;
    // Scripted: whether the program read the mouse since its last wait. A loop that reads
    // the mouse takes each report itself, so the wait must not move the driver on for it.
    bool mouse_polled = false;
    uint64_t last_present_ms = 0;
};

InputState input;

void script_exhausted() {
    std::fputs("input script exhausted: the program waited for input the test did not give\n",
               stderr);
    std::abort();
}

bool is_mouse_event(const InputEvent& e) {
    return e.kind == InputEventKind::mouse || e.kind == InputEventKind::mouse_hold;
}

// The terminal's mouse reports go to the driver at once, which keeps every press for the
// program to read; keys queue up.
// The size notice hides the screen, so what is typed is not the program's: only Esc then
// Y, or Ctrl-C, which quit.
void size_notice_key(Key k) {
    uint8_t ch = uint8_t(k & 0xFF);
    bool quit = ch == 0x03 || (input.quit_asked && (ch == 'y' || ch == 'Y'));
    input.quit_asked = !quit && ch == 0x1B;
    terminal_ask_quit_on_size_notice(input.quit_asked);
    if (quit && input.quit_handler) input.quit_handler();
}

void take_decoded(std::vector<InputEvent>& decoded) {
    if (!input.scripted && terminal_too_small()) {
        for (const InputEvent& e : decoded)
            if (e.kind == InputEventKind::key) size_notice_key(e.key);
        decoded.clear();
        return;
    }
    if (input.quit_asked) {
        input.quit_asked = false;
        terminal_ask_quit_on_size_notice(false);
    }
    for (InputEvent& e : decoded) {
        if (!input.scripted && e.kind == InputEventKind::mouse) {
            mouse_driver_apply(e.mouse);
            input.mouse_news = true;
            continue;
        }
        input.events.push_back(e);
    }
    decoded.clear();
}

void present_now() {
    terminal_present();
    input.last_present_ms = clock_steady_ms();
}

// Test callbacks at the front of the script run as soon as the program looks for input.
void run_script_calls(bool pausing = false) {
    while (input.scripted && !input.events.empty() &&
           input.events.front().kind == InputEventKind::script_call) {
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

// Scripted mouse reports reach the driver strictly in order, one per poll, or all the
// reports of one terminal read together.
bool apply_next_mouse_events() {
    bool applied = false;
    while (!input.events.empty() && is_mouse_event(input.events.front())) {
        InputEvent& e = input.events.front();
        if (e.kind == InputEventKind::mouse_hold && --e.hold_polls > 0) return true;
        if (e.kind == InputEventKind::mouse) mouse_driver_apply(e.mouse);
        bool joined = e.same_read;
        input.events.pop_front();
        applied = true;
        if (!joined) break;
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
    mouse_driver = MouseDriver{};
    mouse_driver.installed = true;
    clock_use_virtual({1992, 1, 5, 0}, {10, 0, 0, 0});
}

bool input_is_scripted() {
    return input.scripted;
}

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
    key_decoder_feed(input.decoder, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                     decoded);
    key_decoder_timeout(input.decoder, decoded);
    for (InputEvent& e : decoded) e.needs_wait = e.kind == InputEventKind::key;
    take_decoded(decoded);
}

void input_script_read(std::string_view bytes) {
    std::vector<InputEvent> decoded;
    key_decoder_feed(input.decoder, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                     decoded);
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        decoded[i].needs_wait = decoded[i].kind == InputEventKind::key;
        decoded[i].same_read =
            i + 1 < decoded.size() && decoded[i + 1].kind == InputEventKind::mouse;
    }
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

bool input_script_done() {
    return input.events.empty();
}

void input_script_clear() {
    input.events.clear();
}

void input_on_quit_request(void (*handler)()) {
    input.quit_handler = handler;
}

void input_use_terminal() {
    void (*quit_handler)() = input.quit_handler;
    input = InputState{};
    input.quit_handler = quit_handler;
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
    if (!input.scripted) return;
    apply_next_mouse_events();
    input.mouse_polled = true;
}

bool input_mouse_report_waiting() {
    // The terminal's reports reach the driver as they are read; a script's wait their turn.
    return input.scripted && !input.events.empty() && is_mouse_event(input.events.front());
}

void input_present() {
    // A pause shows the screen: a test's look at it belongs here too.
    if (input.scripted) {
        run_script_calls(true);
        return;
    }
    present_now();
}

// Something for the caller: a key, or news of the mouse. A scripted report waiting is
// news too: the caller reads it with its next poll, or the wait hands it to the driver
// when the caller does not read the mouse.
static bool input_for_caller() {
    if (key_queued()) return true;
    if (!input.scripted) return std::exchange(input.mouse_news, false);
    bool polled = std::exchange(input.mouse_polled, false);
    if (polled && !input.events.empty() && is_mouse_event(input.events.front())) return true;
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
