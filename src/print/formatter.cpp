#include "print/formatter.h"

#include "core/utf8.h"
#include "platform/clock.h"
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// The output of the copy is kept until its lines are complete: [0, line_start) is
// finished and goes out at the end of a block; [line_start, end) is the current line,
// held back because line breaking and the trimming of trailing blanks may still take
// characters off it. So block boundaries never change the output.
constexpr std::size_t output_capacity = 512 * 1024;
constexpr std::size_t relieve_mark = 192 * 1024;
// A line without a right margin may grow without bound; past this its trailing blanks
// are only counted.
constexpr std::size_t held_blanks_limit = 64 * 1024;
constexpr std::size_t carry_capacity = 65536;

enum CharClass : uint8_t { ordinary, skipped, tab, form_feed, line_feed, multi_byte };

// What the options say, in the form the inner loops use.
struct BlockSettings {
    std::array<uint8_t, 256> char_class{};
    std::array<uint8_t, 256> translated{};
    uint32_t width = 0;        // text characters a line holds; 0 = no limit
    bool search_break = false; // a break point is searched when the line is full
    uint8_t mode = 0;
    uint16_t body_lines = 0;
    uint16_t page_length = 0;
    bool line_numbers = false;
    bool linefeed_strip = false;
    bool smart_mode = false;
    bool page_end_marks = false;
    bool translating = false;
    bool utf8 = false;
    uint8_t special_below = 14; // every byte from here to FEh is ordinary
    uint32_t skip_amount = 0;   // leading blanks to skip at the start of a line
};

bool is_blank(uint8_t b) {
    return b == ' ' || b == '\t';
}

bool is_break_after(uint8_t b) {
    return b == ',' || b == '.' || b == '-' || b == '_' || b >= 123;
}

bool is_continuation(uint8_t b) {
    return (b & 0xC0) == 0x80;
}

// The character of UTF-8 text that starts at p (the formatter's own output: valid).
char32_t utf8_char_at(const uint8_t* p, std::size_t n) {
    Utf8Decoder d;
    for (std::size_t i = 0; i < n; ++i) {
        Utf8Step step = utf8_feed(d, p[i]);
        if (step.has_char) return step.ch;
    }
    return substitute_char;
}

// Eight bytes at once: the high bit of each byte that may be other than ordinary (below
// the lowest special byte, or FFh). The lowest such bit is exact: borrows only go up.
uint64_t special_bits(uint64_t word, uint8_t special_below) {
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    uint64_t below = (word - ones * special_below) & ~word & highs;
    uint64_t inverted = ~word;
    uint64_t ff = (inverted - ones) & ~inverted & highs;
    return below | ff;
}

// The line number as printed, kept in step with the line number so that most lines
// only count it up.
struct NumberText {
    uint16_t value = 0;
    std::array<uint8_t, 5> digits{' ', ' ', ' ', ' ', ' '};

    void spell(uint16_t n) {
        value = n;
        bool started = false;
        for (int i = 0, divisor = 10000; i < 5; ++i, divisor /= 10) {
            int digit = n / divisor % 10;
            started = started || digit != 0;
            digits[std::size_t(i)] = started ? uint8_t('0' + digit) : uint8_t(' ');
        }
    }

    void count_up() {
        ++value;
        if (value == 0) {
            spell(0);
            return;
        }
        for (int i = 4; i >= 0; --i) {
            uint8_t& d = digits[std::size_t(i)];
            if (d == '9') {
                d = '0';
                continue;
            }
            d = d == ' ' ? uint8_t('1') : uint8_t(d + 1);
            return;
        }
    }
};

} // namespace

struct FormatterEngine {
    PrintSink& sink;
    AbortProbe probe;
    FormatterOptions opt;
    FormatterState st;
    BlockSettings block;
    std::array<uint8_t, output_capacity> out;
    std::array<uint8_t, carry_capacity> carry;
    std::size_t end = 0;
    std::size_t line_start = 0;
    uint64_t deferred_blanks = 0; // trailing blanks of the current line counted, not stored
    uint32_t skip_left = 0;       // leading blanks still to skip
    NumberText number_text;
    Utf8Decoder decoder; // a UTF-8 character begun at the end of the last block
    std::vector<uint8_t> held_header;
    std::size_t probe_countdown = abort_probe_stride;
    bool probed = false; // in this copy
    uint64_t probed_ms = 0;
    bool page_end_after_line_end = false; // a mode 0 page is full: reported after its line end

    FormatterEngine(PrintSink& s, AbortProbe p) : sink(s), probe(std::move(p)) {}

    bool running() const { return st.abort_status == AbortStatus::none && !st.range_done; }

    void load_block_settings() {
        uint16_t left = opt.left_margin;
        uint16_t right = opt.right_margin;
        block.line_numbers = opt.line_numbers;
        if (block.line_numbers) right = uint16_t(right - 6);
        st.left = left;
        st.right = right;
        uint16_t width = uint16_t(right - left);
        // A line always takes at least one character, whatever the margins say.
        block.width = right == 0 ? 0 : std::max<uint32_t>(width, 1);
        block.search_break = right >= 20;
        block.skip_amount = skip_amount();
        block.mode = uint8_t(opt.print_mode & 3);
        block.body_lines = opt.body_lines;
        block.page_length = opt.page_length;
        block.linefeed_strip = opt.linefeed_strip;
        block.smart_mode = opt.smart_mode;
        block.page_end_marks = opt.page_end_marks;
        bool filter = opt.filter_controls;
        bool translate = opt.box_translate;
        block.translating = translate;
        block.utf8 = opt.utf8_text;
        block.special_below = filter ? 32 : 14;
        for (int b = 0; b < 256; ++b) {
            uint8_t cls = ordinary;
            if (b == 13 || b == 0xFF)
                cls = skipped;
            else if (b == 9)
                cls = tab;
            else if (b == 12)
                cls = form_feed;
            else if (b == 10)
                cls = line_feed;
            else if (filter && b < 32)
                cls = skipped;
            // In UTF-8 text a byte from 80h up is part of a character; translated, DEL
            // may become one too.
            if (block.utf8 && (b >= 0x80 || (translate && b == 0x7F))) cls = multi_byte;
            block.char_class[std::size_t(b)] = cls;
            block.translated[std::size_t(b)] =
                translate ? opt.translation[std::size_t(b)] : uint8_t(b);
        }
    }

    uint32_t skip_amount() const {
        if (opt.delete_left_margin) {
            bool fits = st.right == 0 || opt.common_indent < st.right;
            return fits ? opt.common_indent : 0;
        }
        if (opt.trim_leading)
            return st.right != 0 ? st.right - 1u : std::numeric_limits<uint32_t>::max();
        return 0;
    }

    uint32_t text_length() const { return st.column - st.left; }
    void set_text_length(uint32_t n) { st.column = st.left + n; }
    bool line_full() const { return block.width != 0 && text_length() >= block.width; }

    // ---- Output of finished lines.

    void emit_finished() {
        std::size_t n = line_start;
        if (n == 0) return;
        bool discard = st.suppress_output || st.abort_status == AbortStatus::sheet_cancelled;
        if (!discard) stop_on(sink.text({out.data(), n}));
        std::memmove(out.data(), out.data() + n, end - n);
        end -= n;
        line_start = 0;
    }

    void stop_on(AbortStatus status) {
        if (status == AbortStatus::none || st.abort_status != AbortStatus::none) return;
        st.abort_status = status;
        // A cancelled sheet ends the page: no form feed follows it.
        if (status == AbortStatus::sheet_cancelled) st.last_char = 12;
    }

    // The current line counts as finished up to its trailing blanks (no right margin, so
    // no break will take them), and blanks past the limit are only counted.
    void spill_long_line() {
        std::size_t keep_from = end;
        if (st.left == 0)
            while (keep_from > line_start && is_blank(out[keep_from - 1])) --keep_from;
        if (end - keep_from > held_blanks_limit) {
            deferred_blanks += end - keep_from;
            end = keep_from;
        }
        line_start = keep_from;
        emit_finished();
    }

    void relieve() {
        emit_finished();
        if (end > relieve_mark) spill_long_line();
    }

    [[gnu::always_inline]] void append(uint8_t b) { out[end++] = b; }

    [[gnu::always_inline]] void append_spaces(std::size_t n) {
        if (n <= 8) {
            // Tab stops and small margins: one store, of which n bytes count.
            std::memcpy(out.data() + end, "        ", 8);
        } else {
            std::memset(out.data() + end, ' ', n);
        }
        end += n;
    }

    // Counted trailing blanks stop being trailing: they go out now, before the line goes on.
    void materialize_blanks() {
        if (deferred_blanks == 0) return;
        emit_finished();
        while (deferred_blanks > 0) {
            std::size_t chunk = std::size_t(std::min<uint64_t>(deferred_blanks, held_blanks_limit));
            append_spaces(chunk);
            line_start = end;
            emit_finished();
            deferred_blanks -= chunk;
        }
    }

    void append_line_number() {
        if (number_text.value != st.line_number) number_text.spell(st.line_number);
        std::memcpy(out.data() + end, number_text.digits.data(), 5);
        end += 5;
        append(' ');
        ++st.line_number;
        number_text.count_up();
    }

    void append_formfeed_code() {
        for (std::size_t i = 0; i < opt.form_feed_length; ++i) append(opt.form_feed_code[i]);
    }

    // ---- The probe.

    void ask_probe_if_due() {
        if (!probe) return;
        uint64_t now = clock_steady_ms();
        if (probed && now - probed_ms < abort_probe_interval_ms) return;
        probed = true;
        probed_ms = now;
        stop_on(probe());
    }

    // ---- Lines and pages.

    void arm_skip() { skip_left = block.skip_amount; }

    void page_break() {
        bool was_suppressed = st.suppress_output;
        if (uint32_t(st.page_number) + 1 >= opt.range.start_page) st.suppress_output = false;
        bool range_begins = was_suppressed && !st.suppress_output;
        if (opt.range.active && opt.range.last_page <= st.page_number) st.range_done = true;
        ++st.page_number;
        if (range_begins) {
            end = line_start = 0;
            if (opt.header) {
                st.line_on_page = 5;
                sink.codes(held_header);
            }
            if (block.line_numbers) append_line_number();
        } else if (!st.suppress_output) {
            if (block.mode == 0 && st.last_char != 12) {
                if (block.page_end_marks) append(page_end_mark);
                page_end_after_line_end = opt.report_page_ends;
            } else {
                append_formfeed_code();
                if (opt.report_page_ends) report_page_end(true);
            }
        }
        st.last_char = 12;
    }

    // The line just ended is complete: it goes out with the page it ends.
    void report_page_end(bool by_form_feed) {
        line_start = end;
        emit_finished();
        sink.page_ended(by_form_feed);
    }

    void end_line() {
        materialize_blanks();
        set_text_length(0);
        if (block.body_lines != 0) {
            ++st.line_on_page;
            if (st.line_on_page >= block.body_lines &&
                (block.mode != 0 || st.line_on_page >= block.page_length)) {
                st.line_on_page = 0;
                page_break();
                st.page_empty = true;
            }
        }
        arm_skip();
        append(13);
        append(10);
        if (page_end_after_line_end) {
            page_end_after_line_end = false;
            report_page_end(false);
        }
        line_start = end;
        append_spaces(st.left);
        if (block.line_numbers) append_line_number();
    }

    void note_reformatted(uint8_t b) {
        if (b > 32) st.page_empty = false;
    }

    // Where a full line breaks: the end of the text kept and the start of the text
    // carried to the next line (both `end` when there is no break point).
    struct BreakPoint {
        std::size_t cut;
        std::size_t carry_from;
        uint32_t carried_columns;
    };

    BreakPoint find_break() const {
        BreakPoint at{end, end, 0};
        if (!block.search_break) return at;
        uint32_t length = text_length();
        std::size_t text_begin = end - std::min<std::size_t>(length, end - line_start);
        std::size_t searched = std::min<std::size_t>(block.width - 1, end - text_begin);
        std::size_t lowest = std::max(text_begin + 1, end - searched);
        for (std::size_t k = end; k > lowest; --k) {
            uint8_t b = out[k - 1];
            if (is_blank(b)) return {k - 1, k, uint32_t(end - k)};
            if (is_break_after(b)) return {k, k, uint32_t(end - k)};
        }
        return at;
    }

    // The same over UTF-8 text, character by character and counted in columns: a
    // character from 123 up breaks after itself, as a byte from 123 up does.
    // What is carried over leaves room on the new line for the character that found the
    // line full (`incoming` columns), so that one new line always takes both.
    BreakPoint find_utf8_break(uint32_t incoming) const {
        BreakPoint at{end, end, 0};
        if (!block.search_break) return at;
        uint32_t length = text_length();
        uint32_t columns = 0;
        uint32_t searched = 0;
        for (std::size_t k = end; k > line_start && searched < block.width - 1;) {
            std::size_t start = k - 1;
            while (start > line_start && is_continuation(out[start])) --start;
            char32_t ch = utf8_char_at(out.data() + start, k - start);
            int w = char_columns(ch);
            // The line's first character is never a break point.
            if (columns + uint32_t(w) >= length) break;
            if (columns + incoming > block.width) break;
            if (w > 0) ++searched;
            if (ch == ' ' || ch == '\t') return {start, k, columns};
            // As the character prints on a code page 437 printer, so the two agree.
            if (w > 0 && is_break_after(cp437_byte_for(ch))) return {k, k, columns};
            columns += uint32_t(w);
            k = start;
        }
        return at;
    }

    // A character finds the line full: `ch` is its first byte, `stored` what it becomes on
    // the line (its translation, or its UTF-8 bytes) and `columns` how wide it is.
    void wrap_line(uint8_t ch, std::span<const uint8_t> stored, uint32_t columns = 1) {
        if (ch == ' ') {
            end_line();
            st.wrapped = true;
            return;
        }
        // With no break point the line is cut at the margin.
        BreakPoint at = block.utf8 ? find_utf8_break(columns) : find_break();
        std::size_t carried = end - at.carry_from;
        std::memcpy(carry.data(), out.data() + at.carry_from, carried);
        end = at.cut;
        end_line();
        st.wrapped = true;
        if (st.range_done) return;
        // The carried characters and `ch` are formatted again on the new line: they are
        // not blanks, so no blank is skipped, and they are the page's latest text.
        skip_left = 0;
        st.last_char = ch;
        for (std::size_t i = 0; i < carried; ++i) note_reformatted(carry[i]);
        std::memcpy(out.data() + end, carry.data(), carried);
        end += carried;
        set_text_length(at.carried_columns);
        note_reformatted(ch);
        if (!fits(columns) && at.carried_columns > 0) {
            wrap_line(ch, stored, columns);
            return;
        }
        for (uint8_t b : stored) append(b);
        set_text_length(text_length() + columns);
    }

    void wrap_line(uint8_t ch, uint8_t stored) { wrap_line(ch, {&stored, 1}); }

    bool fits(uint32_t columns) const {
        return block.width == 0 || text_length() + columns <= block.width;
    }

    void note_ordinary(uint8_t b) {
        st.last_char = b;
        st.blank_run = 0;
        st.after_line_feed = false;
    }

    // ---- UTF-8 text.

    // One character on the line: `first` stands for it where a byte is looked at (a
    // blank, the last character), `stored` is what goes out and `columns` its width.
    void put_character(uint8_t first, std::span<const uint8_t> stored, uint32_t columns) {
        materialize_blanks();
        note_ordinary(first);
        if (first > 32) st.page_empty = false;
        if (columns != 0 && !fits(columns)) {
            wrap_line(first, stored, columns);
            return;
        }
        for (uint8_t b : stored) append(b);
        set_text_length(text_length() + columns);
    }

    // A character of UTF-8 text. Translated, it becomes what a code page 437 printer
    // gets (cp437_byte_for, a byte per column) through the translation, in UTF-8.
    void put_utf8_char(char32_t ch) {
        int columns = char_columns(ch);
        std::string bytes;
        if (!block.translating) {
            append_utf8(bytes, ch);
            put_character(0x80, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                          uint32_t(columns));
            return;
        }
        uint8_t b = ch < 0x80 ? uint8_t(ch) : cp437_byte_for(ch);
        uint8_t t = block.translated[b];
        append_utf8(bytes, t < 0x80 ? char32_t(t) : cp437_to_unicode[t]);
        for (int i = 0; i < columns; ++i)
            put_character(b, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, 1);
    }

    // The bytes of a sequence that the next byte, or the end of the text, broke off.
    void put_broken_sequence() {
        for (uint8_t bad = utf8_finish(decoder); bad > 0; --bad) put_utf8_char(substitute_char);
    }

    // Bytes from 80h up: one character, or the substitutes of a broken sequence.
    std::size_t multi_byte_run(const uint8_t* p, std::size_t n) {
        std::size_t i = 0;
        while (i < n && running()) {
            Utf8Step step = utf8_feed(decoder, p[i++]);
            for (uint8_t bad = 0; bad < step.bad; ++bad) put_utf8_char(substitute_char);
            if (step.has_char) put_utf8_char(step.ch);
            // Back to the loop that keeps the output in bounds after anything went out.
            if (step.bad || step.has_char || i == n || p[i] < 0x80) break;
        }
        return i;
    }

    // A blank that goes on the line (from a tab or a line feed that became a space).
    void store_blanks(uint32_t n) {
        if (deferred_blanks)
            deferred_blanks += n;
        else
            append_spaces(n);
        set_text_length(text_length() + n);
    }

    void emit_space() {
        if (line_full())
            wrap_line(' ', ' ');
        else
            store_blanks(1);
    }

    void expand_tab() {
        note_ordinary(9);
        uint32_t used = text_length();
        uint32_t n = 8 - used % 8;
        // The expansion stops at the margin, so a line never passes it.
        if (block.width != 0) n = std::min(n, block.width > used ? block.width - used : 0);
        store_blanks(n);
    }

    void trim_trailing_blanks() {
        uint64_t removed = deferred_blanks;
        deferred_blanks = 0;
        std::size_t from = end;
        while (end > line_start && is_blank(out[end - 1])) --end;
        removed += from - end;
        uint32_t length = text_length();
        set_text_length(length - uint32_t(std::min<uint64_t>(length, removed)));
    }

    bool mode_drops_line_feed() const {
        return (block.mode == 2 && st.blank_run > 1) || (block.mode == 3 && st.blank_run > 0);
    }

    void count_blank_line() {
        if (st.blank_run < 255) ++st.blank_run;
    }

    void handle_line_feed() {
        if (st.left == 0) trim_trailing_blanks();
        if (block.linefeed_strip) {
            if (!st.after_line_feed) {
                st.after_line_feed = true;
                arm_skip();
                emit_space();
                return;
            }
            // Mode 3 drops every further line feed of a run, this line end included.
            if (block.mode == 3 && st.blank_run > 0) {
                drop_line_feed();
                return;
            }
            end_line();
            count_blank_line();
        } else {
            st.after_line_feed = true;
            if (block.smart_mode && st.wrapped) {
                st.wrapped = false;
                arm_skip();
                emit_space();
                return;
            }
        }
        if (mode_drops_line_feed()) {
            drop_line_feed();
            return;
        }
        end_line();
        count_blank_line();
    }

    // A dropped line feed leaves the output at the start of a line: its leading blanks
    // are skipped as after any line end.
    void drop_line_feed() { arm_skip(); }

    void handle_form_feed() {
        st.last_char = 12;
        st.line_on_page = block.page_length;
        end_line();
    }

    // While trailing blanks are only counted, one character at a time.
    std::size_t counted_blank_step(const uint8_t* p) {
        uint8_t c = p[0];
        note_ordinary(c);
        if (c == ' ') {
            store_blanks(1);
        } else {
            materialize_blanks();
            if (c > 32) st.page_empty = false;
            uint8_t stored = block.translated[c];
            if (line_full())
                wrap_line(c, stored);
            else {
                append(stored);
                set_text_length(text_length() + 1);
            }
        }
        return 1;
    }

    // Copies ordinary bytes without translation, eight at a time; stops at the first byte
    // that is not ordinary. `o` has room for eight bytes past `limit`.
    std::size_t copy_plain(const uint8_t* in, uint8_t* o, std::size_t limit) const {
        std::size_t j = 0;
        while (j + 8 <= limit) {
            uint64_t word;
            std::memcpy(&word, in + j, 8);
            std::memcpy(o + j, &word, 8);
            uint64_t bits = special_bits(word, block.special_below);
            if (bits == 0) {
                j += 8;
                continue;
            }
            j += std::size_t(__builtin_ctzll(bits) / 8);
            if (block.char_class[in[j]] != ordinary) return j;
            ++j;
        }
        for (; j < limit; ++j) {
            uint8_t c = in[j];
            if (block.char_class[c] != ordinary) break;
            o[j] = c;
        }
        return j;
    }

    // Ordinary characters of UTF-8 text, ASCII and whole well-formed sequences, copied
    // while they fit in `room` columns; stops at anything else (a control, a sequence cut
    // by the end of the input or broken) for the slower paths. Returns the bytes copied
    // and leaves their columns in `columns`.
    std::size_t copy_utf8(const uint8_t* in, uint8_t* o, std::size_t limit, uint32_t room,
                          uint32_t& copied_columns) const {
        constexpr uint64_t highs = 0x8080808080808080ull;
        // Locals, so that the stores through `o` do not make them be read again.
        const uint8_t special_below = block.special_below;
        const uint8_t* char_class = block.char_class.data();
        uint32_t columns = 0;
        std::size_t j = 0;
        for (;;) {
            // Eight ASCII bytes that need nothing but copying, at once.
            // `o` has room for eight bytes past `limit`.
            while (j + 8 <= limit && room - columns >= 8) {
                uint64_t word;
                std::memcpy(&word, in + j, 8);
                std::memcpy(o + j, &word, 8);
                uint64_t bits = (word & highs) | special_bits(word, special_below);
                if (bits == 0) {
                    j += 8;
                    columns += 8;
                    continue;
                }
                // The plain bytes before the first other one are copied already.
                std::size_t plain = std::size_t(__builtin_ctzll(bits) / 8);
                j += plain;
                columns += uint32_t(plain);
                break;
            }
            if (j >= limit) break;
            uint8_t c = in[j];
            if (c < 0x80) {
                if (char_class[c] != ordinary || columns >= room) break;
                o[j++] = c;
                ++columns;
                continue;
            }
            if (c >= 0xC2 && c < 0xCC && j + 2 <= limit && is_continuation(in[j + 1])) {
                // Two bytes below U+0300: a letter of one column (é, ü, ß, ...).
                if (columns >= room) break;
                o[j] = c;
                o[j + 1] = in[j + 1];
                j += 2;
                ++columns;
                continue;
            }
            std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            if (c < 0xC2 || c > 0xF4 || j + length > limit) break;
            uint8_t low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
            uint8_t high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
            if (in[j + 1] < low || in[j + 1] > high) break;
            char32_t ch = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
            bool whole = true;
            for (std::size_t i = 1; i < length; ++i) {
                whole = whole && is_continuation(in[j + i]);
                ch = (ch << 6) | (in[j + i] & 0x3F);
            }
            if (!whole) break;
            uint32_t w = uint32_t(char_columns(ch));
            if (w > 0 && columns + w > room) break;
            for (std::size_t i = 0; i < length; ++i) o[j + i] = in[j + i];
            j += length;
            columns += w;
        }
        copied_columns = columns;
        return j;
    }

    // Ordinary characters from p on: stored in runs, each run ending at the margin or at
    // a character that is not ordinary. Returns the bytes consumed.
    std::size_t ordinary_run(const uint8_t* p, std::size_t avail) {
        if (deferred_blanks) return counted_blank_step(p);
        std::size_t k = 0;
        while (k < avail && running()) {
            if (end > relieve_mark) {
                relieve();
                if (deferred_blanks || st.abort_status != AbortStatus::none) return k;
            }
            if (line_full()) {
                uint8_t c = p[k];
                if (block.char_class[c] != ordinary) return k;
                note_ordinary(c);
                if (c > 32) st.page_empty = false;
                wrap_line(c, block.translated[c]);
                ++k;
                if (skip_left) return k;
                continue;
            }
            std::size_t limit = std::min<std::size_t>(avail - k, output_capacity - end - 8);
            const uint8_t* in = p + k;
            uint8_t* o = out.data() + end;
            if (block.utf8 && !block.translating) {
                uint32_t room = block.width == 0 ? std::numeric_limits<uint32_t>::max()
                                                 : block.width - text_length();
                uint32_t columns = 0;
                std::size_t j = copy_utf8(in, o, limit, room, columns);
                if (j == 0) return k;
                if (st.page_empty)
                    for (std::size_t i = 0; i < j; ++i)
                        if (in[i] > 32) st.page_empty = false;
                note_ordinary(in[j - 1] < 0x80 ? in[j - 1] : uint8_t(0x80));
                end += j;
                set_text_length(text_length() + columns);
                k += j;
                if (columns < room && j < limit) return k;
                continue;
            }
            if (block.width != 0) limit = std::min<std::size_t>(limit, block.width - text_length());
            std::size_t j = 0;
            if (!block.translating && !block.utf8) {
                j = copy_plain(in, o, limit);
            } else {
                for (; j < limit; ++j) {
                    uint8_t c = in[j];
                    if (block.char_class[c] != ordinary) break;
                    o[j] = block.translated[c];
                }
            }
            if (j == 0) return k;
            if (st.page_empty)
                for (std::size_t i = 0; i < j; ++i)
                    if (in[i] > 32) st.page_empty = false;
            note_ordinary(in[j - 1]);
            end += j;
            set_text_length(text_length() + uint32_t(j));
            k += j;
            if (j < limit) return k;
        }
        return k;
    }

    void first_line() {
        st.first_line_pending = false;
        // Also while pages are suppressed, so that a page range breaks pages as a whole
        // print does.
        if (block.line_numbers || st.left != 0) end_line();
    }

    // Formats up to n bytes from p; returns how many were consumed.
    std::size_t format_run(const uint8_t* p, std::size_t n) {
        std::size_t i = 0;
        while (i < n && running()) {
            if (end > relieve_mark) {
                relieve();
                if (st.abort_status != AbortStatus::none) break;
            }
            if (st.first_line_pending) first_line();
            uint8_t c = p[i];
            if (c < 0x80 && !utf8_idle(decoder)) put_broken_sequence();
            if (skip_left) {
                if (is_blank(c)) {
                    --skip_left;
                    ++i;
                    continue;
                }
                skip_left = 0;
            }
            switch (block.char_class[c]) {
            case ordinary:
                i += ordinary_run(p + i, n - i);
                break;
            case skipped:
                ++i;
                break;
            case tab:
                expand_tab();
                ++i;
                break;
            case form_feed:
                ++i;
                if (block.mode != 0) break;
                handle_form_feed();
                break;
            case line_feed:
                ++i;
                handle_line_feed();
                break;
            case multi_byte: {
                // Whole characters that fit go the quick way; what is left, one at a time.
                bool held = deferred_blanks || !utf8_idle(decoder);
                std::size_t quick = held ? 0 : ordinary_run(p + i, n - i);
                i += quick ? quick : multi_byte_run(p + i, n - i);
                break;
            }
            }
        }
        return i;
    }

    std::size_t feed(std::span<const uint8_t> bytes) {
        const uint8_t* p = bytes.data();
        std::size_t n = bytes.size();
        std::size_t i = 0;
        while (i < n && running()) {
            std::size_t take = std::min(n - i, probe_countdown);
            std::size_t used = format_run(p + i, take);
            i += used;
            probe_countdown -= used;
            if (probe_countdown == 0) {
                probe_countdown = abort_probe_stride;
                if (running()) ask_probe_if_due();
            }
            if (used < take) break;
        }
        emit_finished();
        return i;
    }

    void begin_copy(const FormatterOptions& options, std::span<const uint8_t> header) {
        opt = options;
        st.abort_status = AbortStatus::none;
        page_end_after_line_end = false;
        load_block_settings();
        st.page_number = 1;
        st.line_number = 1;
        st.line_on_page = 1;
        end = line_start = 0;
        deferred_blanks = 0;
        set_text_length(0);
        st.wrapped = false;
        st.range_done = false;
        st.first_line_pending = true;
        st.suppress_output = opt.range.active && opt.range.start_page > 1;
        probe_countdown = abort_probe_stride;
        probed = false;
        decoder = Utf8Decoder{};
        arm_skip();
        if (opt.header) {
            // A copy whose range starts later gets its header with the range's first
            // page: one that starts past its end prints nothing at all.
            if (st.suppress_output)
                held_header.assign(header.begin(), header.end());
            else
                sink.codes(header);
            st.line_on_page = 6;
            st.page_empty = false;
        }
    }

    FormatterResumePoint resume_point() const {
        FormatterResumePoint p;
        p.state = st;
        p.held_line.assign(out.begin(), out.begin() + std::ptrdiff_t(end));
        p.held_header = held_header;
        p.deferred_blanks = deferred_blanks;
        p.skip_left = skip_left;
        p.decoder = decoder;
        return p;
    }

    void resume(const FormatterOptions& options, const FormatterResumePoint& p) {
        opt = options;
        load_block_settings();
        st = p.state;
        st.abort_status = AbortStatus::none;
        std::copy(p.held_line.begin(), p.held_line.end(), out.begin());
        end = p.held_line.size();
        line_start = 0;
        held_header = p.held_header;
        deferred_blanks = p.deferred_blanks;
        skip_left = p.skip_left;
        decoder = p.decoder;
        number_text = NumberText{};
        page_end_after_line_end = false;
        probe_countdown = abort_probe_stride;
        probed = false;
    }

    void release_held_line() {
        materialize_blanks();
        line_start = end;
        emit_finished();
    }

    void end_copy() {
        if (running()) put_broken_sequence();
        if (st.suppress_output) {
            // The range starts past the end of this copy: it prints nothing.
            end = line_start = 0;
            deferred_blanks = 0;
            return;
        }
        release_held_line();
        std::array<uint8_t, 10> tail{};
        std::size_t count = 0;
        if (opt.final_return) tail[count++] = 13;
        // A page that holds text is ejected even when its last line has no line end yet.
        bool form_feed = opt.final_form_feed && !st.page_empty &&
                         st.abort_status != AbortStatus::sheet_cancelled;
        if (form_feed)
            for (std::size_t i = 0; i < opt.form_feed_length; ++i)
                tail[count++] = opt.form_feed_code[i];
        if (count) sink.codes({tail.data(), count});
    }
};

PageFormatter::PageFormatter(PrintSink& sink, AbortProbe probe)
    : engine_(std::make_unique<FormatterEngine>(sink, std::move(probe))) {}

PageFormatter::~PageFormatter() = default;

void PageFormatter::begin_copy(const FormatterOptions& options, std::span<const uint8_t> header) {
    engine_->begin_copy(options, header);
}

std::size_t PageFormatter::feed(std::span<const uint8_t> bytes) {
    return engine_->feed(bytes);
}

void PageFormatter::end_copy() {
    engine_->end_copy();
}

FormatterResumePoint PageFormatter::resume_point() const {
    return engine_->resume_point();
}

void PageFormatter::resume(const FormatterOptions& options, const FormatterResumePoint& point) {
    engine_->resume(options, point);
}

const FormatterState& PageFormatter::state() const {
    return engine_->st;
}

uint32_t PageFormatter::pages_with_text() const {
    const FormatterState& st = engine_->st;
    return st.page_empty && st.page_number > 1 ? st.page_number - 1 : st.page_number;
}

uint16_t most_lines_on_a_page(const FormatterOptions& options) {
    constexpr uint32_t header_and_a_line = 8;
    uint32_t length = options.page_length;
    if ((options.print_mode & 3) == 0 || options.body_lines == 0) return uint16_t(length);
    uint32_t lines = length + (options.header ? 2 : 1);
    if (options.header) lines = std::max(lines, header_and_a_line);
    return uint16_t(std::min<uint32_t>(lines, UINT16_MAX));
}
