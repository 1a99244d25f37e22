#include "print/formatter.h"

#include "browser/inspect.h"
#include "core/number_format.h"
#include "core/settings.h"
#include "core/translate.h"
#include "platform/clock.h"
#include "print/job.h"
#include "print/output.h"
#include "print/page_header.h"
#include "print/single_sheet.h"
#include "ui/input.h"
#include "ui/screen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

FormatterState formatter{};
PageDisplay page_display{};

namespace {

// The output of the copy is kept here until its lines are complete: [0, line_start) is
// finished and goes out at the end of a block; [line_start, end) is the current line,
// held back because line breaking and the trimming of trailing blanks may still take
// characters off it. So block boundaries never change the output.
constexpr std::size_t output_capacity = 512 * 1024;
constexpr std::size_t relieve_mark = 192 * 1024;
// A line without a right margin may grow without bound; past this its trailing blanks
// are only counted.
constexpr std::size_t held_blanks_limit = 64 * 1024;

std::array<uint8_t, output_capacity> out;
std::size_t end = 0;
std::size_t line_start = 0;
uint64_t deferred_blanks = 0; // trailing blanks of the current line counted, not stored
uint32_t skip_left = 0;       // leading blanks still to skip
unsigned poll_countdown = abort_poll_interval;
bool page_number_dirty = false;
uint64_t page_number_shown_ms = 0;
std::array<uint8_t, 65536> carry;

enum CharClass : uint8_t { ordinary, skipped, tab, form_feed, line_feed };

// What the settings say for the block being formatted.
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
    bool single_sheet = false;
    bool translating = false;
    uint8_t special_below = 14; // every byte from here to FEh is ordinary
    uint32_t skip_amount = 0;   // leading blanks to skip at the start of a line
};
BlockSettings block;

bool is_blank(uint8_t b) {
    return b == ' ' || b == '\t';
}

uint32_t skip_amount();

void load_block_settings() {
    bool compress = settings.compress_on != 0;
    uint16_t left = compress ? settings.compress_left_margin : settings.left_margin;
    uint16_t right = compress ? settings.compress_right_margin : settings.right_margin;
    block.line_numbers = settings.line_numbers != 0;
    if (block.line_numbers) right = uint16_t(right - 6);
    formatter.left = left;
    formatter.right = right;
    uint16_t width = uint16_t(right - left);
    // A line always takes at least one character, whatever the margins say.
    block.width = right == 0 ? 0 : std::max<uint32_t>(width, 1);
    block.search_break = right >= 20;
    block.skip_amount = skip_amount();
    block.mode = uint8_t(settings.print_mode & 3);
    block.body_lines = settings.body_lines;
    block.page_length = settings.page_length;
    block.linefeed_strip = settings.linefeed_strip != 0;
    block.smart_mode = settings.smart_mode != 0;
    block.single_sheet = settings.single_sheet != 0 && !formatter.preview;
    bool filter = settings.filter_controls != 0;
    bool translate = settings.box_translate != 0;
    block.translating = translate;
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
        block.char_class[b] = cls;
        block.translated[b] = translate ? translate_char(uint8_t(b)) : uint8_t(b);
    }
}

uint32_t text_length() {
    return formatter.column - formatter.left;
}

void set_text_length(uint32_t n) {
    formatter.column = formatter.left + n;
}

bool line_full() {
    return block.width != 0 && text_length() >= block.width;
}

// ---- Output of finished lines.

void emit_finished() {
    std::size_t n = line_start;
    if (n == 0) return;
    bool discard = formatter.preview || formatter.suppress_output ||
                   formatter.abort_status == abort_sheet_cancelled;
    if (!discard) {
        if (block.single_sheet)
            write_single_sheet({out.data(), n});
        else
            write_block({out.data(), n});
    }
    std::memmove(out.data(), out.data() + n, end - n);
    end -= n;
    line_start = 0;
}

// The current line counts as finished up to its trailing blanks (no right margin, so no
// break will take them), and blanks past the limit are only counted.
void spill_long_line() {
    std::size_t keep_from = end;
    if (formatter.left == 0)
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

[[gnu::always_inline]] inline void append(uint8_t b) {
    out[end++] = b;
}

[[gnu::always_inline]] inline void append_spaces(std::size_t n) {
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

// The line number as printed, kept in step with formatter.line_number so that most
// lines only count it up.
struct NumberText {
    uint16_t value = 0;
    std::array<uint8_t, 5> digits{' ', ' ', ' ', ' ', ' '};
};
NumberText number_text;

void spell_number(uint16_t n) {
    number_text.value = n;
    bool started = false;
    for (int i = 0, divisor = 10000; i < 5; ++i, divisor /= 10) {
        int digit = n / divisor % 10;
        started = started || digit != 0;
        number_text.digits[std::size_t(i)] = started ? uint8_t('0' + digit) : uint8_t(' ');
    }
}

void count_number_up() {
    auto& d = number_text.digits;
    ++number_text.value;
    if (number_text.value == 0) {
        spell_number(0);
        return;
    }
    for (int i = 4; i >= 0; --i) {
        if (d[std::size_t(i)] == '9') {
            d[std::size_t(i)] = '0';
            continue;
        }
        d[std::size_t(i)] = d[std::size_t(i)] == ' ' ? '1' : uint8_t(d[std::size_t(i)] + 1);
        return;
    }
}

void append_line_number() {
    if (number_text.value != formatter.line_number) spell_number(formatter.line_number);
    std::memcpy(out.data() + end, number_text.digits.data(), 5);
    end += 5;
    append(' ');
    ++formatter.line_number;
    count_number_up();
}

void append_formfeed_code() {
    const PrinterCode& code = settings.printer_codes[slot_formfeed];
    for (std::size_t i = 0; i < 9 && code[i] != printer_code_end; ++i) append(code[i]);
}

// ---- Keyboard.

[[gnu::always_inline]] inline void poll_keyboard() {
    if (--poll_countdown != 0) return;
    poll_countdown = abort_poll_interval;
    if (key_waiting()) abort_check();
}

// ---- Lines and pages.

uint32_t skip_amount() {
    if (settings.delete_left_margin) {
        const InspectResults& r = inspect_results;
        bool fits = formatter.right == 0 || r.min_indent < formatter.right;
        return r.all_indented && fits ? r.min_indent : 0;
    }
    if (settings.trim_leading)
        return formatter.right != 0 ? formatter.right - 1u : std::numeric_limits<uint32_t>::max();
    return 0;
}

void arm_skip() {
    skip_left = block.skip_amount;
}

void page_break() {
    bool was_suppressed = formatter.suppress_output;
    if (uint32_t(formatter.page_number) + 1 >= formatter.start_page)
        formatter.suppress_output = false;
    bool range_begins = was_suppressed && !formatter.suppress_output;
    if (formatter.range_active && formatter.last_page <= formatter.page_number)
        formatter.range_done = true;
    ++formatter.page_number;
    page_number_dirty = true;
    if (range_begins) {
        end = line_start = 0;
        if (!settings.header_off) formatter.line_on_page = 5;
        if (block.line_numbers) append_line_number();
    } else if (!formatter.suppress_output && !formatter.preview) {
        if (block.mode == 0 && formatter.last_char != 12) {
            if (block.single_sheet) append(single_sheet_page_end);
        } else {
            append_formfeed_code();
        }
    }
    formatter.last_char = 12;
}

void end_line() {
    materialize_blanks();
    set_text_length(0);
    if (block.body_lines != 0) {
        ++formatter.line_on_page;
        if (formatter.line_on_page >= block.body_lines &&
            (block.mode != 0 || formatter.line_on_page >= block.page_length)) {
            formatter.line_on_page = 0;
            page_break();
            formatter.page_empty = true;
        }
    }
    arm_skip();
    append(13);
    append(10);
    line_start = end;
    append_spaces(formatter.left);
    if (block.line_numbers) append_line_number();
}

void note_reformatted(uint8_t b) {
    if (b > 32) formatter.page_empty = false;
}

// `ch` finds the line full; `stored` is what it becomes on the line (its translation).
void wrap_line(uint8_t ch, uint8_t stored) {
    if (ch == ' ') {
        end_line();
        formatter.wrapped = true;
        return;
    }
    // With no break point the line is cut at the margin.
    std::size_t cut = end;
    std::size_t carry_from = end;
    if (block.search_break) {
        uint32_t length = text_length();
        std::size_t text_begin = end - std::min<std::size_t>(length, end - line_start);
        std::size_t searched = std::min<std::size_t>(block.width - 1, end - text_begin);
        std::size_t lowest = std::max(text_begin + 1, end - searched);
        for (std::size_t k = end; k > lowest; --k) {
            uint8_t b = out[k - 1];
            if (is_blank(b)) {
                cut = k - 1;
                carry_from = k;
                break;
            }
            if (b == ',' || b == '.' || b == '-' || b == '_' || b >= 123) {
                cut = k;
                carry_from = k;
                break;
            }
        }
    }
    std::size_t carried = end - carry_from;
    std::memcpy(carry.data(), out.data() + carry_from, carried);
    end = cut;
    end_line();
    formatter.wrapped = true;
    if (formatter.range_done) return;
    // The carried characters start the new line; they are not blanks, so no blank is skipped.
    skip_left = 0;
    for (std::size_t i = 0; i < carried; ++i) note_reformatted(carry[i]);
    std::memcpy(out.data() + end, carry.data(), carried);
    end += carried;
    set_text_length(uint32_t(carried));
    note_reformatted(ch);
    if (line_full()) {
        wrap_line(ch, stored);
        return;
    }
    append(stored);
    set_text_length(text_length() + 1);
}

void note_ordinary(uint8_t b) {
    formatter.last_char = b;
    formatter.blank_run = 0;
    formatter.after_line_feed = false;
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

bool mode_drops_line_feed() {
    return (block.mode == 2 && formatter.blank_run > 1) ||
           (block.mode == 3 && formatter.blank_run > 0);
}

void count_blank_line() {
    if (formatter.blank_run < 255) ++formatter.blank_run;
}

// Returns whether the line feed was consumed (a dropped one was not).
bool handle_line_feed() {
    if (formatter.left == 0) trim_trailing_blanks();
    bool consumed = false;
    if (block.linefeed_strip) {
        if (!formatter.after_line_feed) {
            formatter.after_line_feed = true;
            arm_skip();
            emit_space();
            return true;
        }
        // Mode 3 drops every further line feed of a run, this line end included.
        if (block.mode == 3 && formatter.blank_run > 0) return false;
        end_line();
        count_blank_line();
        consumed = true;
    } else {
        formatter.after_line_feed = true;
        if (block.smart_mode && formatter.wrapped) {
            formatter.wrapped = false;
            arm_skip();
            emit_space();
            return true;
        }
    }
    if (mode_drops_line_feed()) return consumed;
    end_line();
    count_blank_line();
    return true;
}

void handle_form_feed() {
    formatter.last_char = 12;
    formatter.line_on_page = block.page_length;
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
        if (c > 32) formatter.page_empty = false;
        uint8_t stored = block.translated[c];
        if (line_full())
            wrap_line(c, stored);
        else {
            append(stored);
            set_text_length(text_length() + 1);
        }
    }
    poll_keyboard();
    return 1;
}

// Eight bytes at once: the high bit of each byte that may be other than ordinary (below
// the lowest special byte, or FFh). The lowest such bit is exact: borrows only go up.
uint64_t special_bits(uint64_t word) {
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    uint64_t below = (word - ones * block.special_below) & ~word & highs;
    uint64_t inverted = ~word;
    uint64_t ff = (inverted - ones) & ~inverted & highs;
    return below | ff;
}

// Copies ordinary bytes without translation, eight at a time; stops at the first byte
// that is not ordinary. `o` has room for eight bytes past `limit`.
std::size_t copy_plain(const uint8_t* in, uint8_t* o, std::size_t limit) {
    std::size_t j = 0;
    while (j + 8 <= limit) {
        uint64_t word;
        std::memcpy(&word, in + j, 8);
        std::memcpy(o + j, &word, 8);
        uint64_t bits = special_bits(word);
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

// Ordinary characters from p on: stored in runs, each run ending at the margin, at a
// keyboard look or at a character that is not ordinary. Returns the bytes consumed.
std::size_t ordinary_run(const uint8_t* p, std::size_t avail) {
    if (deferred_blanks) return counted_blank_step(p);
    std::size_t k = 0;
    while (k < avail && formatter.abort_status == abort_none && !formatter.range_done) {
        if (end > relieve_mark) {
            relieve();
            if (deferred_blanks || formatter.abort_status != abort_none) return k;
        }
        if (line_full()) {
            uint8_t c = p[k];
            if (block.char_class[c] != ordinary) return k;
            note_ordinary(c);
            if (c > 32) formatter.page_empty = false;
            wrap_line(c, block.translated[c]);
            ++k;
            poll_keyboard();
            if (skip_left) return k;
            continue;
        }
        std::size_t limit = std::min<std::size_t>(avail - k, poll_countdown);
        limit = std::min(limit, output_capacity - end - 8);
        if (block.width != 0) limit = std::min<std::size_t>(limit, block.width - text_length());
        const uint8_t* in = p + k;
        uint8_t* o = out.data() + end;
        std::size_t j = 0;
        if (!block.translating) {
            j = copy_plain(in, o, limit);
        } else {
            for (; j < limit; ++j) {
                uint8_t c = in[j];
                if (block.char_class[c] != ordinary) break;
                o[j] = block.translated[c];
            }
        }
        if (j == 0) return k;
        if (formatter.page_empty)
            for (std::size_t i = 0; i < j; ++i)
                if (in[i] > 32) formatter.page_empty = false;
        note_ordinary(in[j - 1]);
        end += j;
        set_text_length(text_length() + uint32_t(j));
        k += j;
        poll_countdown -= unsigned(j - 1);
        poll_keyboard();
        if (j < limit) return k;
    }
    return k;
}

void first_line() {
    formatter.first_line_pending = false;
    // Also while pages are suppressed, so that a page range breaks pages as a whole print does.
    if (block.line_numbers || formatter.left != 0) end_line();
}

} // namespace

bool begin_copy(DosHandle input) {
    load_block_settings();
    formatter.page_number = 1;
    formatter.line_number = 1;
    formatter.line_on_page = 1;
    end = line_start = 0;
    deferred_blanks = 0;
    set_text_length(0);
    formatter.wrapped = false;
    formatter.range_done = false;
    formatter.first_line_pending = true;
    formatter.first_sheet = true;
    formatter.sheet_number = 1;
    formatter.suppress_output = formatter.range_active && formatter.start_page > 1;
    poll_countdown = abort_poll_interval;
    page_number_dirty = false;
    arm_skip();
    if (!settings.header_off) {
        write_page_header(input);
        formatter.line_on_page = 6;
    }
    if (block.single_sheet && !sheet_prompt()) {
        discard_codes();
        return false;
    }
    flush_codes();
    return true;
}

void format_block(std::span<const uint8_t> bytes) {
    load_block_settings();
    const uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n && formatter.abort_status == abort_none && !formatter.range_done) {
        if (end > relieve_mark) {
            relieve();
            if (formatter.abort_status != abort_none) break;
        }
        if (formatter.first_line_pending) first_line();
        uint8_t c = p[i];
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
            poll_keyboard();
            break;
        case form_feed:
            ++i;
            if (block.mode != 0) break;
            handle_form_feed();
            poll_keyboard();
            break;
        case line_feed:
            ++i;
            if (handle_line_feed()) poll_keyboard();
            break;
        }
    }
    if (!formatter.preview) progress_add(i, formatter.suppress_output);
    show_page_number(false);
    emit_finished();
}

void release_held_line() {
    materialize_blanks();
    line_start = end;
    emit_finished();
}

void end_copy() {
    show_page_number(true);
    if (formatter.suppress_output) {
        // The range starts past the end of this copy: it prints nothing.
        end = line_start = 0;
        deferred_blanks = 0;
        return;
    }
    release_held_line();
    bool redirect = output_state.redirecting;
    if (!redirect) append_byte(13);
    // A page that holds text is ejected even when its last line has no line end yet.
    bool no_formfeed = formatter.last_char == 12 || formatter.page_empty ||
                       formatter.abort_status == abort_sheet_cancelled ||
                       (redirect && settings.redirect_strip_codes);
    if (!no_formfeed) append_code(settings.printer_codes[slot_formfeed]);
    flush_codes();
}

void show_page_number(bool now) {
    if (!page_number_dirty || !page_display.enabled) return;
    // A number that changes faster than a person can read is shown now and then.
    uint64_t ms = clock_steady_ms();
    if (!now && ms - page_number_shown_ms < redraw_interval_ms) return;
    page_number_shown_ms = ms;
    page_number_dirty = false;
    TextCursor saved = text_cursor;
    uint8_t saved_attr = current_attr;
    current_attr = page_display.attr;
    set_cursor(page_display.row, page_display.col);
    put_decimal(formatter.page_number, 5);
    current_attr = saved_attr;
    text_cursor = saved;
}

void formatter_reset_state() {
    formatter = FormatterState{};
    page_display = PageDisplay{};
    end = 0;
    line_start = 0;
    deferred_blanks = 0;
    skip_left = 0;
    poll_countdown = abort_poll_interval;
    page_number_dirty = false;
    page_number_shown_ms = 0;
    block = BlockSettings{};
}
