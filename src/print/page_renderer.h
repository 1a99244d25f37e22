// The page renderer: takes the byte stream meant for the printer and draws the pages
// that printer would print into a PDF document. It reads the bytes as the printer does:
// carriage return, line feed, form feed, backspace and tab; a page of `page_length` lines
// at 6 lines an inch; the model's codes for pica, compress, NLQ and emphasis (ESC/P for
// the dot-matrix models, PCL for the laser); every other escape sequence is skipped whole.
// Text is code page 437 bytes or UTF-8. Each page is written out when it is finished.
#pragma once

#include "core/settings.h"
#include "pdf/pdf_surface.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

enum class RendererText : uint8_t { cp437, utf8 };

// No code in any slot.
constexpr PrinterCodeSet no_printer_codes() {
    PrinterCodeSet codes{};
    for (PrinterCode& code : codes) code.fill(printer_code_end);
    return codes;
}

enum class Orientation : uint8_t { portrait, landscape };

// How the pages go on the sheets: the sheet as the paper is fed or turned, and 1, 2 or
// 4 pages on each (side by side along its long edge, or two by two).
struct SheetLayout {
    Orientation orientation = Orientation::portrait;
    uint8_t pages_per_sheet = 1;
};

struct RendererSetup {
    PrintableArea area; // the paper as it is fed, and what a printer reaches
    SheetLayout sheet;
    uint16_t page_length = 66;                 // lines; 0 = as many as the paper holds
    bool compressed = false;                   // the pages start in compress, not pica
    uint16_t columns = 80;                     // the widest line, at the starting pitch
    PrinterCodeSet codes = no_printer_codes(); // the stream's codes, recognised whole
    RendererText text = RendererText::cp437;
};

// Where the printer stands and how it prints.
struct PrinterMode {
    double pitch = 10;          // characters an inch
    bool condensed = false;     // SI / the compress code
    bool elite = false;         // ESC M
    bool fifteen = false;       // ESC g
    bool emphasised = false;    // ESC E
    bool double_strike = false; // ESC G
    bool pcl_bold = false;      // PCL stroke weight above medium
};

// The size of each sheet of the document.
[[nodiscard]] PaperSize sheet_size(const RendererSetup& setup);

// A part of a sheet, points from its top left corner.
struct SheetRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

class PageRenderer {
  public:
    PageRenderer(PdfSurface& surface, const RendererSetup& setup);
    void feed(std::span<const uint8_t> bytes);
    // How the text bytes that follow are read (a job's files may differ).
    void set_text(RendererText text) { setup.text = text; }
    // The last page (when it holds text) and the end of the document.
    [[nodiscard]] PdfStatus finish();
    [[nodiscard]] PdfStatus status() const { return surface.status(); }
    [[nodiscard]] uint32_t pages() const { return pages_done; }
    // Nothing has moved the paper or drawn on it yet (printer codes alone leave it so).
    [[nodiscard]] bool untouched() const {
        return pages_done == 0 && !page_started && !page_has_text && run.empty();
    }
    // The characters an inch the text that follows prints at.
    [[nodiscard]] double characters_per_inch() const;

  private:
    enum class Parse : uint8_t { need_more, done };

    PdfSurface& surface;
    RendererSetup setup;
    bool pcl = false;                    // the codes are PCL: escape sequences read as PCL
    std::array<bool, 256> code_starts{}; // the first bytes of the recognised codes
    PrinterMode start_mode;              // the pitch the settings choose, before any code
    double frame_width = 0;              // the page as laid out at its own size, points
    double frame_height = 0;
    double page_right = 0; // how far the page's drawing reaches: right, and lines down
    uint32_t page_lines = 0;
    PrinterMode mode;
    double x = 0; // from the left edge of the printing area, points
    uint32_t line = 0;
    bool page_started = false; // the paper moved or took text since the last page ended
    bool page_has_text = false;
    uint32_t pages_done = 0;
    std::vector<uint8_t> pending;   // an escape sequence or UTF-8 character not yet whole
    std::size_t skip_data = 0;      // bytes of graphics or font data still to skip
    std::vector<char32_t> run;      // characters on the line waiting to be drawn together
    std::vector<uint8_t> run_cells; // the cells of each, once a wide or combining one came
    double run_x = 0;

    Parse take(std::span<const uint8_t> bytes, std::size_t& used, bool at_end);
    bool settings_code(std::span<const uint8_t> bytes, std::size_t& used, bool at_end, bool& wait);
    Parse escape_sequence(std::span<const uint8_t> bytes, std::size_t& used);
    Parse escp_sequence(std::span<const uint8_t> bytes, std::size_t& used);
    Parse pcl_sequence(std::span<const uint8_t> bytes, std::size_t& used);
    void apply_code_bytes(std::span<const uint8_t> bytes);
    void pcl_command(uint8_t family, uint8_t group, double value, uint8_t command);
    void control(uint8_t byte);
    void character(char32_t c);
    void add_to_run(char32_t c, uint8_t cells);
    std::size_t plain_text(std::span<const uint8_t> data, std::size_t i);
    // A carriage return or line feed that is not the start of one of the model's codes.
    [[nodiscard]] bool is_line_end(uint8_t b) const {
        return (b == '\r' || b == '\n') && !code_starts[b];
    }
    std::size_t line_ends(std::span<const uint8_t> data, std::size_t i);
    void reset_mode();
    [[nodiscard]] double advance() const;
    [[nodiscard]] PdfFace face() const;
    [[nodiscard]] double baseline() const;
    [[nodiscard]] PagePlacement placement() const;
    [[nodiscard]] SheetRect place_on_sheet(uint32_t page) const;
    void draw(double run_left, std::span<const char32_t> text, std::span<const uint8_t> cells);
    void flush_run();
    void line_feed();
    void end_page();
};

// The characters an inch a printer of the model whose codes are `codes` prints at after
// the bytes `stream` (the codes a job sends before its text).
[[nodiscard]] double printer_pitch(const PrinterCodeSet& codes, std::span<const uint8_t> stream);
