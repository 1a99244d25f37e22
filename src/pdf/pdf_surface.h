// A PDF document of monospaced text: sheets of a fixed size, runs of characters drawn at
// a given pitch in a regular or a bold face of a monospaced font found through
// fontconfig (embedded and subset), what that font lacks from other installed faces, each
// page written out as soon as it ends. fontconfig, HarfBuzz and libdeflate are loaded
// when the first document is opened.
#pragma once

#include "platform/paper.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

enum class PdfStatus : uint8_t { ok, library_missing, font_missing, write_failed, failed };
enum class PdfFace : uint8_t { regular, bold };

// Where a page's drawing goes on the paper: its points scaled by `scale`, its origin (the
// top left corner, y growing downwards) at `left`, `top` points from the paper's top left.
struct PagePlacement {
    double scale = 1;
    double left = 0;
    double top = 0;
};

// Receives the document's bytes in order; false stops the document (write_failed).
using PdfSink = std::function<bool(std::span<const uint8_t>)>;

class PdfSurface {
  public:
    PdfSurface();
    ~PdfSurface();
    PdfSurface(const PdfSurface&) = delete;
    PdfSurface& operator=(const PdfSurface&) = delete;

    // Starts a document of sheets of `size`, each taking `pages_per_sheet` pages (each
    // placed where its end_page says); on failure nothing has reached the sink.
    [[nodiscard]] PdfStatus open(PaperSize size, PdfSink sink, uint8_t pages_per_sheet = 1);
    // Characters (Unicode) side by side, `advance` points apart, the first one's left edge
    // at x and all on the baseline y (points down from the page's origin, before the
    // page's placement). `height` is the face's size.
    // `cells` gives each character's cells when not all take one: 2 for a wide character
    // (the next one follows two advances on), 0 for a combining mark (drawn over the
    // character before it).
    void draw_run(PdfFace face, double advance, double height, double x, double y,
                  std::span<const char32_t> text, std::span<const uint8_t> cells = {});
    // The page is complete: it is written out where `placement` puts it on its sheet, and
    // the next drawing goes on a new page (of the same sheet while it has room).
    void end_page(const PagePlacement& placement = {});
    // The document's title, as readers show it.
    void set_title(std::u32string_view title);
    // Ends the document; a page in progress that holds text is written as its last page.
    [[nodiscard]] PdfStatus finish();
    [[nodiscard]] PdfStatus status() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Back to the state at start: the libraries are bound afresh with the next document
// (none may be open).
void pdf_reset_state();

// The paper of the locale (LC_PAPER), when it names one: true and the size.
bool locale_paper_size(PaperSize& size);
