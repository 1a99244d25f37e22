// Printed pages as a PDF document in place of the printer's bytes: for a printer queue
// that has a driver, and for an output file whose name ends in ".pdf". The formatted
// stream goes through the page renderer; the document goes to the printer queue, or to
// a file written under a temporary name and put in place only when it is complete.
#pragma once

#include "core/printer_choices.h"
#include "dosfs/devices.h"
#include "dosfs/dosfs.h"
#include "pdf/pdf_surface.h"
#include "print/page_renderer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

// The document's destination is declared before the document, which may still write to
// it while it is destroyed.
struct PdfOutput {
    DosStagedFile staged;
    bool to_file = false;
    bool sink_failed = false; // the destination stopped taking the document
    bool titled = false;
    PdfSurface surface;
    std::unique_ptr<PageRenderer> renderer;
};

// The part of the queue's paper its printer reaches, as the queue reports it; a queue that
// names no margins gets those of a document for a file.
[[nodiscard]] PrintableArea queue_printable_area(const OutputDevice& device);

// The print options of documents written to .pdf files are kept under this name; it holds
// a slash, which no queue's name does.
constexpr std::string_view pdf_files_options = "/pdf-files";
constexpr std::string_view media_a4 = "iso_a4_210x297mm";
constexpr std::string_view media_letter = "na_letter_8.5x11in";

struct PdfFilePage {
    PrintableArea area;
    SheetLayout layout;
};
// The page of a document for a file: the paper ("media"), "orientation-requested" and
// "number-up" chosen for PDF files, else the locale's paper, portrait, one page a sheet;
// inside margins most printers reach.
[[nodiscard]] PdfFilePage pdf_file_page(const PrinterChoices& choices);
// The paper of the locale (A4 where it names none).
[[nodiscard]] PaperSize default_paper();

// A name ending in ".pdf", in any case.
bool is_pdf_name(std::string_view name);

// A document whose bytes go to the open printer `device`, on its queue's paper, its
// pages on the sheets as `layout` says.
void pdf_output_to_printer(PdfOutput& pdf, OutputDevice& device, const SheetLayout& layout = {});
// A document for the file `name` on `page`, which takes the place of any file of that name
// when the document is finished. Fails only when the file cannot be created.
[[nodiscard]] DosError pdf_output_to_file(PdfOutput& pdf, std::string_view name,
                                          const PdfFilePage& page);
// The document takes its title from the first file printed into it: its name as the
// system holds it (UTF-8, else code page 437 bytes).
void pdf_output_set_title(PdfOutput& pdf, std::string_view file_name);
// The text that follows is UTF-8 (else code page 437 bytes), from the next copy on.
void pdf_output_set_utf8(PdfOutput& pdf, bool utf8);
// False when the document cannot take the bytes: no usable font, the renderer or its
// destination failed. Nothing reached the pages then.
[[nodiscard]] bool pdf_output_write(PdfOutput& pdf, std::span<const uint8_t> bytes);
// Ends the document; a file is put in place, or removed when the document failed. A
// printer's document that got no page is dropped unsent.
[[nodiscard]] bool pdf_output_close(PdfOutput& pdf);
