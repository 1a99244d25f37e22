/*
 * Fills the one table of function pointers that the PDF writer calls through, taking library after
 * library and stopping at the first that fails.
 */
#include "pdf/pdf_libraries.h"

#include "pdf/pdf_surface.h"

PdfLibraries pdf_lib;

namespace {

bool bind_all(PdfLibraries& functions) {
    void* library = open_library("libfontconfig.so.1");
    if (!(library PDF_FONTCONFIG_FUNCTIONS(BIND_LIBRARY_FUNCTION))) return false;
    library = open_library("libharfbuzz.so.0");
    if (!(library PDF_HARFBUZZ_FUNCTIONS(BIND_LIBRARY_FUNCTION))) return false;
    library = open_library("libharfbuzz-subset.so.0");
    if (!(library PDF_SUBSET_FUNCTIONS(BIND_LIBRARY_FUNCTION))) return false;
    library = open_library("libdeflate.so.0");
    // FcInit runs last, when the other steps have succeeded; if it fails, pdf_libraries_loaded
    // gives false as for a missing library.
    return library PDF_DEFLATE_FUNCTIONS(BIND_LIBRARY_FUNCTION) && functions.fc_init();
}

} // namespace

bool pdf_libraries_loaded() {
    return load_once(pdf_lib.load, [] { return bind_all(pdf_lib); });
}

void pdf_reset_state() {
    pdf_lib = PdfLibraries{};
}
