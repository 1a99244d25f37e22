#include "print/pdf_output.h"

#include "core/settings.h"

#include <cctype>

namespace {

PaperSize default_paper() {
    PaperSize size = paper_a4;
    if (!locale_paper_size(size)) size = paper_a4;
    return size;
}

void start(PdfOutput& pdf, PaperSize paper, PdfSink sink) {
    RendererSetup setup;
    setup.paper = paper;
    setup.page_length = settings.page_length;
    setup.codes = settings.printer_codes;
    // A document that cannot start (no font) leaves the renderer out: every write fails.
    if (pdf.surface.open(paper, std::move(sink)) == PdfStatus::ok)
        pdf.renderer = std::make_unique<PageRenderer>(pdf.surface, setup);
}

} // namespace

bool is_pdf_name(std::string_view name) {
    constexpr std::string_view suffix = ".pdf";
    if (name.size() <= suffix.size()) return false;
    std::string_view end = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(uint8_t(end[i])) != suffix[i]) return false;
    return true;
}

void pdf_output_to_printer(PdfOutput& pdf, OutputDevice& device) {
    pdf.to_file = false;
    PaperSize paper = device.paper_known ? device.paper : default_paper();
    start(pdf, paper, [&pdf, &device](std::span<const uint8_t> bytes) {
        std::size_t written = 0;
        if (!pdf.sink_failed && device_write(device, bytes, written)) return true;
        pdf.sink_failed = true;
        return false;
    });
}

DosError pdf_output_to_file(PdfOutput& pdf, std::string_view name) {
    DosError error = dos_create_staged(name, pdf.staged);
    if (error != DosError::ok) return error;
    pdf.to_file = true;
    start(pdf, default_paper(), [&pdf](std::span<const uint8_t> bytes) {
        std::size_t written = 0;
        if (!pdf.sink_failed && dos_write(pdf.staged.handle, bytes, written) == DosError::ok &&
            written == bytes.size())
            return true;
        pdf.sink_failed = true;
        return false;
    });
    return DosError::ok;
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
