// The page formatter: turns the bytes of one text file into the byte stream for the
// printer (blank-line modes, margins, line numbers, line breaking, tabs, translation,
// paging, page ranges and the marks single-sheet feeding pauses at). It has no screen
// and no keyboard: it is given its options, a sink for the bytes it makes and a probe
// it asks now and then whether to stop, and is fed the file in blocks of any size.
#pragma once

#include "core/utf8.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

enum class AbortStatus : uint8_t {
    none,            // go on
    this_file,       // end this file (its final form feed still follows)
    all,             // end the whole job
    sheet_cancelled, // the single-sheet prompt was cancelled: the rest is not written
};

struct PageRange {
    bool active = false;
    uint32_t start_page = 1;
    uint32_t last_page = 0;
};

struct FormatterOptions {
    uint8_t print_mode = 0;
    bool header = false; // the copy opens with the page header given to begin_copy
    bool line_numbers = false;
    bool filter_controls = false;
    bool box_translate = false;
    // The text is UTF-8 and goes out in UTF-8: lines are measured in display columns, a
    // character is never split, and every byte that is not part of one is a U+FFFD.
    bool utf8_text = false;
    std::array<uint8_t, 256> translation{}; // the printed form of every byte, when translating
    uint16_t left_margin = 0;               // the pair in force (normal or compress)
    uint16_t right_margin = 80;             // 0 = none
    uint16_t page_length = 66;
    uint16_t body_lines = 58; // 0 = no paging
    bool smart_mode = true;
    bool linefeed_strip = false;
    bool trim_leading = false;
    bool delete_left_margin = false;
    uint16_t common_indent = 0;  // the file's common left margin, for delete_left_margin
    bool page_end_marks = false; // single-sheet feeding: mode 0 page ends carry a mark
    bool final_return = true;    // a carriage return ends every copy
    bool final_form_feed = true; // and the form feed code, when its page holds text
    std::array<uint8_t, 9> form_feed_code{12};
    uint8_t form_feed_length = 1;
    PageRange range;
    bool report_page_ends = false; // the sink is told where each page ends
};

// Where the formatted bytes go. `text` takes finished lines and says whether to go on
// (a sink that gave up, or was told to stop, ends the copy); `codes` takes the page
// header and the end of a copy, which a failure does not stop.
class PrintSink {
  public:
    virtual AbortStatus text(std::span<const uint8_t> bytes) = 0;
    virtual void codes(std::span<const uint8_t> bytes) = 0;
    // With report_page_ends: the bytes given so far end a page, with the form feed code
    // when `by_form_feed` (its bytes are the last ones given), else with the line end that
    // took the paper on to the next page (a mode 0 page full).
    virtual void page_ended(bool by_form_feed) { static_cast<void>(by_form_feed); }

  protected:
    ~PrintSink() = default;
};

// Asked at least every abort_probe_interval_ms of formatting work (and once early in
// every copy); what it returns other than none ends the block.
using AbortProbe = std::function<AbortStatus()>;
constexpr uint64_t abort_probe_interval_ms = 10;
// Input bytes between two looks at the clock.
constexpr std::size_t abort_probe_stride = 4096;

// Marks a page end in the output for single-sheet feeding; never printed itself.
constexpr uint8_t page_end_mark = 0xFF;

struct FormatterState {
    uint16_t left = 0;   // effective margins of the copy
    uint16_t right = 0;  // 0 = no right margin
    uint32_t column = 0; // position on the output line; `left` at its first text character
    uint16_t line_on_page = 0;
    uint32_t page_number = 1; // wide: a file of many form feeds has more than 65535 pages
    uint16_t line_number = 1;
    uint8_t blank_run = 0; // line ends since the last ordinary character
    bool after_line_feed = false;
    bool wrapped = false; // the current source line was broken at the right margin
    bool page_empty = false;
    uint8_t last_char = 0;
    bool first_line_pending = false;
    bool suppress_output = false; // pages before the start of the page range
    bool range_done = false;
    AbortStatus abort_status = AbortStatus::none;
};

// Where a copy stands between two feeds: what another formatter needs to go on with the
// copy from the same place of its input exactly as this one would.
struct FormatterResumePoint {
    FormatterState state;
    std::vector<uint8_t> held_line;   // the current line, still open to breaking and trimming
    std::vector<uint8_t> held_header; // a page range that begins later prints it then
    uint64_t deferred_blanks = 0;
    uint32_t skip_left = 0;
    Utf8Decoder decoder;
};

struct FormatterEngine;

// One formatter serves a whole job: blank_run, after_line_feed, page_empty and last_char
// carry over from copy to copy and from file to file.
class PageFormatter {
  public:
    PageFormatter(PrintSink& sink, AbortProbe probe);
    ~PageFormatter();
    PageFormatter(const PageFormatter&) = delete;
    PageFormatter& operator=(const PageFormatter&) = delete;

    // The start of a copy; `header` is written first when options.header is on.
    void begin_copy(const FormatterOptions& options, std::span<const uint8_t> header);
    // Formats the next bytes of the file (the input is one stream across calls); returns
    // how many were consumed: fewer when the range is done or the copy was stopped.
    std::size_t feed(std::span<const uint8_t> bytes);
    // After the last block of a copy: the rest of the line, the carriage return and the
    // final form feed.
    void end_copy();

    // Between two feeds: where the copy stands.
    [[nodiscard]] FormatterResumePoint resume_point() const;
    // Goes on with a copy from a point another formatter (or this one) reached, formatted
    // with the options of its begin_copy; the input fed next is what followed that point.
    void resume(const FormatterOptions& options, const FormatterResumePoint& point);

    [[nodiscard]] const FormatterState& state() const;
    // The pages of the copy so far that received text (a last page still empty is not
    // counted).
    [[nodiscard]] uint32_t pages_with_text() const;

  private:
    std::unique_ptr<FormatterEngine> engine_;
};

// The most lines one page of a copy takes on paper. In the modes that end pages with a
// form feed the line that ends a page is ended after the form feed, so the next page
// begins with that line end: one line more than the page length (two with the page
// header of a page range, which follows that line end). The header's six lines and the
// line after them share one page whatever the page length. Mode 0 and a copy without
// paging leave the pages to the printer's own length.
[[nodiscard]] uint16_t most_lines_on_a_page(const FormatterOptions& options);
