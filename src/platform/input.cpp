#include "platform/input.h"

#include "platform/clock.h"
#include "platform/key_decoder.h"
#include "platform/mouse_driver.h"
#include "platform/terminal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int esc_delay_ms = 25;

// The terminal: its bytes decoded into keys, which queue up, and mouse reports, which
// reach the driver at once (it keeps every press for the program to read); a lone Esc
// is settled after its delay.
class TerminalInput final : public InputSource {
  public:
    void (*quit_handler)() = nullptr;

    void start() {
        decoder = KeyDecoder{};
        decoder.utf8 = terminal_info().utf8;
        decoder.known_sequences = terminal_key_sequences();
        keys.clear();
        last_byte_ms = 0;
        mouse_news = false;
        quit_asked = false;
        mouse_driver.installed = terminal_info().mouse;
    }

    bool key_available() override {
        pump();
        return !keys.empty();
    }

    Key take_key() override {
        if (!key_available()) return 0;
        Key k = keys.front();
        keys.pop_front();
        return k;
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

    void poll_mouse() override { pump(); }

    bool mouse_report_waiting() override { return false; }

    void wait() override { wait_until(std::nullopt); }

    void wait_at_most(uint64_t limit_ms) override { wait_until(clock_steady_ms() + limit_ms); }

    void present() override { terminal_present(); }

    bool escape_waiting() override {
        pump();
        for (Key k : keys)
            if (key_char(k) == 0x1B) return true;
        return false;
    }

  private:
    KeyDecoder decoder;
    std::deque<Key> keys;
    uint64_t last_byte_ms = 0;
    bool mouse_news = false; // a report reached the driver: a wait ends on it
    bool quit_asked = false; // Esc typed on the size notice

    // The size notice hides the screen, so what is typed is not the program's: only Esc
    // then Y, or Ctrl-C, which quit.
    void size_notice_key(Key k) {
        uint8_t ch = key_char(k);
        bool quit = ch == 0x03 || (quit_asked && (ch == 'y' || ch == 'Y'));
        quit_asked = !quit && ch == 0x1B;
        terminal_ask_quit_on_size_notice(quit_asked);
        if (quit && quit_handler) quit_handler();
    }

    void take_decoded(std::vector<InputEvent>& decoded) {
        if (terminal_too_small()) {
            for (const InputEvent& e : decoded)
                if (e.kind == InputEventKind::key) size_notice_key(e.key);
            decoded.clear();
            return;
        }
        if (quit_asked) {
            quit_asked = false;
            terminal_ask_quit_on_size_notice(false);
        }
        for (const InputEvent& e : decoded) {
            if (e.kind == InputEventKind::mouse) {
                mouse_driver_apply(e.mouse);
                mouse_news = true;
            } else {
                keys.push_back(e.key);
            }
        }
        decoded.clear();
    }

    // Until a key or a mouse report arrives, or the steady clock reaches `deadline_ms`.
    void wait_until(std::optional<uint64_t> deadline_ms) {
        for (;;) {
            pump();
            if (!keys.empty() || std::exchange(mouse_news, false)) return;
            terminal_present();
            int timeout = key_decoder_has_pending(decoder) ? esc_delay_ms : -1;
            if (deadline_ms) {
                uint64_t now = clock_steady_ms();
                if (now >= *deadline_ms) return;
                int left = int(std::min<uint64_t>(*deadline_ms - now, INT32_MAX));
                timeout = timeout < 0 ? left : std::min(timeout, left);
            }
            terminal_wait(timeout);
            // A resize only redraws; the caller's wait goes on.
        }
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
        if (terminal_too_small()) keys.clear();
    }
};

// The terminal's input, and the source read instead of it when one is installed;
// input_source_reset_state() puts a fresh record in place.
struct InputSources {
    TerminalInput terminal;
    InputSource* installed = nullptr;
};

InputSources sources;

InputSource& source() {
    return sources.installed ? *sources.installed : sources.terminal;
}

} // namespace

void input_install(InputSource& s) {
    sources.installed = &s;
}

void input_use_terminal() {
    sources.terminal.start();
    sources.installed = nullptr;
}

void input_on_quit_request(void (*handler)()) {
    sources.terminal.quit_handler = handler;
}

void input_source_reset_state() {
    sources = InputSources{};
}

bool input_key_available() {
    return source().key_available();
}
Key input_take_key() {
    return source().take_key();
}
int input_discard_typeahead(int limit) {
    return source().discard_typeahead(limit);
}
void input_poll_mouse() {
    source().poll_mouse();
}
bool input_mouse_report_waiting() {
    return source().mouse_report_waiting();
}
void input_wait() {
    source().wait();
}
void input_wait_at_most(uint64_t limit_ms) {
    source().wait_at_most(limit_ms);
}
void input_present() {
    source().present();
}

bool input_escape_typed() {
    return source().escape_waiting();
}
