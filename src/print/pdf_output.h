// Printed pages as a PDF document in place of the printer's bytes: for a printer queue
// that has a driver, and for an output file whose name ends in ".pdf". The formatted
// stream goes through the page renderer; the document goes to the printer queue, or to
// a file written under a temporary name and put in place only when it is complete.
#pragma once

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

// A name ending in ".pdf", in any case.
bool is_pdf_name(std::string_view name);

// A document whose bytes go to the open printer `device`, on its queue's paper, its
// pages on the sheets as `layout` says.
void pdf_output_to_printer(PdfOutput& pdf, OutputDevice& device, const SheetLayout& layout = {});
// A document for the file `name`, which takes the place of any file of that name when the
// document is finished. Fails only when the file cannot be created.
[[nodiscard]] DosError pdf_output_to_file(PdfOutput& pdf, std::string_view name,
                                          const SheetLayout& layout = {});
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
