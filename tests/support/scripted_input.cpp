#include "scripted_input.h"

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/key_decoder.h"
#include "platform/mouse_driver.h"
#include "virtual_clock.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace {

enum class StepKind : uint8_t { key, mouse, mouse_hold, mouse_hold_ms, call };

struct Step {
    StepKind kind = StepKind::key;
    Key key = 0;
    MouseReport mouse{};
    int hold_polls = 0;                    // mouse_hold: polls for which the state stays as it is
    uint64_t hold_ms = 0;                  // mouse_hold_ms: time on the virtual clock it stays so
    std::optional<uint64_t> hold_until_ms; // its end, once it has begun
    int call_index = 0;                    // call: which test callback runs here
    bool typeahead = false;  // typed while the program was busy, so it may be discarded
    bool needs_wait = false; // typed only once the program waits for input
    bool at_pause = false;   // call: runs at a pause as well as at a wait
    bool same_read = false;  // mouse: arrives in one read with the report after it
};

bool is_mouse_step(const Step& s) {
    return s.kind == StepKind::mouse || s.kind == StepKind::mouse_hold ||
           s.kind == StepKind::mouse_hold_ms;
}

// The end of a timed hold, counted from the report before it, or else from when the
// program first met it.
uint64_t hold_end_ms(Step& s) {
    if (!s.hold_until_ms) s.hold_until_ms = clock_steady_ms() + s.hold_ms;
    return *s.hold_until_ms;
}

void script_exhausted() {
    std::fputs("input script exhausted: the program waited for input the test did not give\n",
               stderr);
    std::abort();
}

// Strictly in order, one step per poll. A scripted key is typed when the program waits
// for input, as a user who sees the screen types; only keys marked as typed ahead reach
// a program that merely looks.
class ScriptedInput final : public InputSource {
  public:
    std::deque<Step> steps;
    std::vector<std::function<void()>> calls;
    KeyDecoder decoder;
    // Whether the program read the mouse since its last wait: a loop that reads the mouse
    // takes each report itself, so the wait must not move the driver on in its place.
    bool mouse_polled = false;

    bool escape_waiting() override {
        for (const Step& s : steps) {
            if (s.kind != StepKind::key || s.needs_wait) break;
            if (key_char(s.key) == 0x1B) return true;
        }
        return false;
    }

    bool key_available() override {
        if (steps.empty()) return false;
        const Step& s = steps.front();
        return s.kind == StepKind::key && !s.needs_wait;
    }

    Key take_key() override {
        if (!key_available()) return 0;
        Key k = steps.front().key;
        steps.pop_front();
        return k;
    }

    int discard_typeahead(int limit) override {
        int discarded = 0;
        while (discarded < limit && key_available() && steps.front().typeahead) {
            take_key();
            ++discarded;
        }
        return discarded;
    }

    void poll_mouse() override {
        apply_next_mouse_step();
        mouse_polled = true;
    }

    // A timed hold is no report until it is over: then the one after it has come.
    bool mouse_report_waiting() override {
        if (steps.empty() || !is_mouse_step(steps.front())) return false;
        Step& s = steps.front();
        return s.kind != StepKind::mouse_hold_ms || clock_steady_ms() >= hold_end_ms(s);
    }

    void wait() override {
        run_calls(false);
        if (steps.empty()) script_exhausted();
        Step& front = steps.front();
        if (front.kind == StepKind::key) {
            front.needs_wait = false;
            return;
        }
        // Waiting out a timed hold, the time passes until the report after it. A report
        // waiting is the caller's to read with its next poll, unless it does not read the
        // mouse: then the wait hands it to the driver.
        if (front.kind == StepKind::mouse_hold_ms) {
            pass_time_to(hold_end_ms(front));
        } else if (std::exchange(mouse_polled, false) && mouse_report_waiting()) {
            return;
        }
        apply_next_mouse_step();
    }

    // Within the limit, a timed hold goes on or ends; anything else comes as in a wait.
    void wait_at_most(uint64_t limit_ms) override {
        run_calls(false);
        if (steps.empty()) script_exhausted();
        Step& front = steps.front();
        if (front.kind != StepKind::mouse_hold_ms) return wait();
        uint64_t limit = clock_steady_ms() + limit_ms;
        if (hold_end_ms(front) > limit) {
            pass_time_to(limit);
            return;
        }
        pass_time_to(hold_end_ms(front));
        apply_next_mouse_step();
    }

    // A pause shows the screen: a test's look at it belongs here too.
    void present() override { run_calls(true); }

  private:
    // Test callbacks at the front of the script run as soon as the program looks for input.
    void run_calls(bool pausing) {
        while (!steps.empty() && steps.front().kind == StepKind::call) {
            if (pausing && !steps.front().at_pause) return;
            std::function<void()> call = std::move(calls[steps.front().call_index]);
            steps.pop_front();
            if (call) call();
        }
    }

    static void pass_time_to(uint64_t ms) {
        uint64_t now = clock_steady_ms();
        if (ms > now) virtual_clock_advance_ms(ms - now);
    }

    // Strictly in order, one report per poll, or all the reports of one read together; the
    // report after a timed hold comes in the poll that finds the hold over.
    bool apply_next_mouse_step() {
        bool applied = false;
        while (!steps.empty() && is_mouse_step(steps.front())) {
            Step& s = steps.front();
            if (s.kind == StepKind::mouse_hold && --s.hold_polls > 0) return true;
            if (s.kind == StepKind::mouse_hold_ms) {
                if (clock_steady_ms() < hold_end_ms(s)) return true;
                steps.pop_front();
                continue;
            }
            if (s.kind == StepKind::mouse) mouse_driver_apply(s.mouse);
            bool joined = s.same_read;
            steps.pop_front();
            applied = true;
            // A timed hold counts from the report before it.
            if (!steps.empty() && steps.front().kind == StepKind::mouse_hold_ms)
                (void)hold_end_ms(steps.front());
            if (!joined) break;
        }
        return applied;
    }
};

ScriptedInput script;

void add_key(Key key, bool typeahead) {
    Step s;
    s.key = key;
    s.typeahead = typeahead;
    s.needs_wait = !typeahead;
    script.steps.push_back(s);
}

} // namespace

void input_use_script() {
    script.steps.clear();
    script.calls.clear();
    script.decoder = KeyDecoder{};
    script.mouse_polled = false;
    mouse_driver = MouseDriver{};
    mouse_driver.installed = true;
    input_install(script);
    clock_use_virtual({1992, 1, 5, 0}, {10, 0, 0, 0});
}

void input_script_key(Key key) {
    add_key(key, false);
}

void input_script_typeahead(Key key) {
    add_key(key, true);
}

void input_script_bytes(std::string_view bytes) {
    std::vector<InputEvent> decoded;
    KeyDecoder& decoder = script.decoder;
    key_decoder_feed(decoder, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                     decoded);
    key_decoder_timeout(decoder, decoded);
    for (const InputEvent& e : decoded) {
        if (e.kind == InputEventKind::key)
            add_key(e.key, false);
        else
            input_script_mouse(e.mouse.col, e.mouse.row, e.mouse.buttons);
    }
}

void input_script_read(std::string_view bytes) {
    std::vector<InputEvent> decoded;
    key_decoder_feed(script.decoder, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                     decoded);
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i].kind == InputEventKind::key) {
            add_key(decoded[i].key, false);
            continue;
        }
        input_script_mouse(decoded[i].mouse.col, decoded[i].mouse.row, decoded[i].mouse.buttons);
        script.steps.back().same_read =
            i + 1 < decoded.size() && decoded[i + 1].kind == InputEventKind::mouse;
    }
}

void input_script_mouse(int col, int row, uint8_t buttons) {
    Step s;
    s.kind = StepKind::mouse;
    s.mouse = {col, row, buttons};
    script.steps.push_back(s);
}

void input_script_mouse_hold(int polls) {
    Step s;
    s.kind = StepKind::mouse_hold;
    s.hold_polls = polls;
    script.steps.push_back(s);
}

void input_script_mouse_hold_ms(uint64_t ms) {
    Step s;
    s.kind = StepKind::mouse_hold_ms;
    s.hold_ms = ms;
    script.steps.push_back(s);
}

void input_script_call(std::function<void()> check, bool at_pause) {
    Step s;
    s.kind = StepKind::call;
    s.at_pause = at_pause;
    s.call_index = int(script.calls.size());
    script.calls.push_back(std::move(check));
    script.steps.push_back(s);
}

bool input_script_done() {
    return script.steps.empty();
}

void input_script_clear() {
    script.steps.clear();
}
