#include "platform/input.h"

#include "platform/clock.h"
#include "platform/key_decoder.h"
#include "platform/mouse_driver.h"
#include "platform/terminal.h"

#include <array>
#include <deque>
#include <utility>
#include <vector>

namespace {

constexpr int esc_delay_ms = 25;

bool is_mouse_event(const InputEvent& e) {
    return e.kind == InputEventKind::mouse;
}

// The terminal: its bytes decoded into keys and mouse reports; a lone Esc is settled
// after its delay.
class TerminalInput final : public InputSource {
  public:
    void start() {
        decoder = KeyDecoder{};
        decoder.utf8 = terminal_info.utf8;
        decoder.known_sequences = terminal_key_sequences();
        events.clear();
        last_byte_ms = 0;
        mouse_polled = false;
        mouse_driver.installed = terminal_info.mouse;
    }

    bool key_available() override {
        pump();
        return key_queued();
    }

    Key take_key() override {
        if (!key_available()) return 0;
        for (auto it = events.begin(); it != events.end(); ++it) {
            if (is_mouse_event(*it)) continue;
            Key k = it->key;
            events.erase(it);
            return k;
        }
        return 0;
    }

    int discard_typeahead(int limit) override {
        int discarded = 0;
        for (;;) {
            while (discarded < limit && key_available()) {
                take_key();
                ++discarded;
            }
            if (discarded >= limit || !key_decoder_has_pending(decoder)) return discarded;
            // A key still being typed: the rest of its sequence comes within the Esc
            // delay, or it is a lone Esc; either way it is typed ahead and goes too.
            terminal_wait(esc_delay_ms);
            pump();
            std::vector<InputEvent> settled;
            key_decoder_timeout(decoder, settled);
            take_decoded(settled);
        }
    }

    void poll_mouse() override {
        pump();
        apply_next_mouse_events();
        mouse_polled = true;
    }

    void wait() override {
        // Taken once: a report that arrives during the wait is still the caller's to read.
        bool polled = std::exchange(mouse_polled, false);
        for (;;) {
            pump();
            if (input_for_caller(polled)) return;
            terminal_present();
            int timeout = key_decoder_has_pending(decoder) ? esc_delay_ms : -1;
            terminal_wait(timeout);
            // A resize only redraws; the caller's wait goes on.
        }
    }

    void present() override { terminal_present(); }

  private:
    KeyDecoder decoder;
    std::deque<InputEvent> events;
    uint64_t last_byte_ms = 0;
    // Whether the program read the mouse since its last wait: a loop that reads the mouse
    // takes each report itself, so the wait must not move the driver on in its place.
    bool mouse_polled = false;

    void take_decoded(std::vector<InputEvent>& decoded) {
        for (InputEvent& e : decoded) events.push_back(e);
        decoded.clear();
    }

    // Reads what the terminal has sent and decodes it.
    void pump() {
        terminal_service_signals();
        std::array<uint8_t, 512> buffer;
        std::vector<InputEvent> decoded;
        uint64_t now = clock_steady_ms();
        for (int round = 0; round < 16; ++round) {
            int n = terminal_read(buffer.data(), int(buffer.size()));
            if (n <= 0) break;
            key_decoder_feed(decoder, {buffer.data(), std::size_t(n)}, decoded);
            last_byte_ms = now;
        }
        if (key_decoder_has_pending(decoder) && now - last_byte_ms >= esc_delay_ms)
            key_decoder_timeout(decoder, decoded);
        take_decoded(decoded);
        // Typed blind: the screen cannot be seen, so the keys are not taken.
        if (terminal_too_small()) events.clear();
    }

    bool key_queued() const {
        for (const InputEvent& e : events)
            if (!is_mouse_event(e)) return true;
        return false;
    }

    bool mouse_report_queued() const {
        for (const InputEvent& e : events)
            if (is_mouse_event(e)) return true;
        return false;
    }

    // All moves up to the next button change, passing over keys typed meanwhile.
    bool apply_next_mouse_events() {
        bool applied = false;
        for (auto it = events.begin(); it != events.end();) {
            if (!is_mouse_event(*it)) {
                ++it;
                continue;
            }
            uint8_t before = mouse_driver.buttons;
            mouse_driver_apply(it->mouse);
            it = events.erase(it);
            applied = true;
            if (mouse_driver.buttons != before) break;
        }
        return applied;
    }

    // Something for the caller: a key, or a mouse report it reads itself (when it polled
    // the mouse) or that the wait hands to the driver for a caller that does not.
    bool input_for_caller(bool polled) {
        if (key_queued()) return true;
        if (polled && mouse_report_queued()) return true;
        return apply_next_mouse_events();
    }
};

TerminalInput terminal_input;
InputSource* source = &terminal_input;

} // namespace

void input_install(InputSource& s) {
    source = &s;
}

void input_use_terminal() {
    terminal_input.start();
    source = &terminal_input;
}

bool input_key_available() {
    return source->key_available();
}
Key input_take_key() {
    return source->take_key();
}
int input_discard_typeahead(int limit) {
    return source->discard_typeahead(limit);
}
void input_poll_mouse() {
    source->poll_mouse();
}
void input_wait() {
    source->wait();
}
void input_present() {
    source->present();
}
