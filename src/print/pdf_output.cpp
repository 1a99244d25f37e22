#include "print/pdf_output.h"

#include "core/settings.h"
#include "core/utf8.h"
#include "platform/cp437.h"
#include "print/formatter_options.h"

#include <cctype>

namespace {

// A document for a file is read on screen and printed on any printer: it keeps clear of
// the edges most printers cannot reach.
constexpr double default_margin_mm = 6;

PrintableArea with_default_margins(PaperSize paper) {
    constexpr double margin = default_margin_mm * 72 / 25.4;
    return {paper, margin, margin, margin, margin};
}

void start(PdfOutput& pdf, const PrintableArea& area, const SheetLayout& layout, PdfSink sink) {
    RendererSetup setup;
    setup.area = area;
    setup.sheet = layout;
    // The pitch the settings choose: a stream whose codes were left out still prints its
    // lines as wide as the settings make them.
    setup.compressed = settings.compress_on != 0;
    uint16_t right_margin =
        setup.compressed ? settings.compress_right_margin : settings.right_margin;
    if (right_margin != 0) setup.columns = right_margin;
    // The page holds every line the formatter puts on one, so its pages are the PDF's.
    setup.page_length =
        settings.page_length == 0 ? 0 : most_lines_on_a_page(formatter_options(settings));
    setup.codes = settings.printer_codes;
    // A document that cannot start (no font) leaves the renderer out: every write fails.
    if (pdf.surface.open(sheet_size(setup), std::move(sink), layout.pages_per_sheet) ==
        PdfStatus::ok)
        pdf.renderer = std::make_unique<PageRenderer>(pdf.surface, setup);
}

} // namespace

PaperSize default_paper() {
    PaperSize size = paper_a4;
    if (!locale_paper_size(size)) size = paper_a4;
    return size;
}

PdfFilePage pdf_file_page(const PrinterChoices& choices) {
    auto chosen = [&choices](const char* name) {
        return queue_option(choices, std::string(pdf_files_options), name);
    };
    std::string media = chosen("media");
    PaperSize paper = media == media_a4       ? paper_a4
                      : media == media_letter ? paper_letter
                                              : default_paper();
    PdfFilePage page{with_default_margins(paper), {}};
    if (chosen("orientation-requested") == "4") page.layout.orientation = Orientation::landscape;
    std::string up = chosen("number-up");
    if (up == "2" || up == "4") page.layout.pages_per_sheet = uint8_t(up[0] - '0');
    return page;
}

PrintableArea queue_printable_area(const OutputDevice& device) {
    if (!device.paper_known) return with_default_margins(default_paper());
    const PrintableArea& reach = device.reach;
    // A queue that names no margins may still clip at the edge: keep the file's margins.
    if (reach.left <= 0 && reach.right <= 0 && reach.top <= 0 && reach.bottom <= 0)
        return with_default_margins(device.paper);
    return reach;
}

bool is_pdf_name(std::string_view name) {
    constexpr std::string_view suffix = ".pdf";
    // Something must stand before the suffix: ".pdf" alone, 4 characters, is refused.
    if (name.size() <= suffix.size()) return false;
    std::string_view end = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(uint8_t(end[i])) != suffix[i]) return false;
    return true;
}

void pdf_output_to_printer(PdfOutput& pdf, OutputDevice& device, const SheetLayout& layout) {
    pdf.to_file = false;
    start(pdf, queue_printable_area(device), layout,
          [&pdf, &device](std::span<const uint8_t> bytes) {
              std::size_t written = 0;
              if (!pdf.sink_failed && device_write(device, bytes, written)) return true;
              pdf.sink_failed = true;
              return false;
          });
}

DosError pdf_output_to_file(PdfOutput& pdf, std::string_view name, const PdfFilePage& page) {
    DosError error = dos_create_staged(name, pdf.staged);
    if (error != DosError::ok) return error;
    pdf.to_file = true;
    start(pdf, page.area, page.layout, [&pdf](std::span<const uint8_t> bytes) {
        std::size_t written = 0;
        if (!pdf.sink_failed && dos_write(pdf.staged.handle, bytes, written) == DosError::ok &&
            written == bytes.size())
            return true;
        pdf.sink_failed = true;
        return false;
    });
    return DosError::ok;
}

void pdf_output_set_title(PdfOutput& pdf, std::string_view file_name) {
    if (pdf.titled) return;
    pdf.titled = true;
    std::u32string title;
    Utf8Decoder decoder;
    bool valid = true;
    for (char byte : file_name) {
        Utf8Step step = utf8_feed(decoder, uint8_t(byte));
        valid = valid && step.bad == 0;
        if (step.has_char) title += step.ch;
    }
    if (!valid || !utf8_idle(decoder)) {
        title.clear();
        for (char byte : file_name) title += cp437_to_unicode[uint8_t(byte)];
    }
    pdf.surface.set_title(title);
}

void pdf_output_set_utf8(PdfOutput& pdf, bool utf8) {
    if (pdf.renderer) pdf.renderer->set_text(utf8 ? RendererText::utf8 : RendererText::cp437);
}

bool pdf_output_write(PdfOutput& pdf, std::span<const uint8_t> bytes) {
    if (!pdf.renderer || pdf.renderer->status() != PdfStatus::ok) return false;
    pdf.renderer->feed(bytes);
    return pdf.renderer->status() == PdfStatus::ok;
}

bool pdf_output_close(PdfOutput& pdf) {
    // A printer would print a blank sheet for a document without a page: none is sent.
    if (!pdf.to_file && pdf.renderer && pdf.renderer->untouched()) {
        pdf.renderer.reset();
        return true;
    }
    bool complete = pdf.renderer && pdf.renderer->finish() == PdfStatus::ok;
    pdf.renderer.reset();
    if (!pdf.to_file) return complete;
    if (complete) return dos_commit_staged(pdf.staged) == DosError::ok;
    dos_discard_staged(pdf.staged);
    return false;
}
