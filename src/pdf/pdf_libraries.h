// The libraries PDF output uses, loaded with the first document so that a program that
// never writes PDF does not pay for them at start-up: fontconfig finds the face, HarfBuzz
// reads it (glyphs, advances, metrics) and subsets it, libdeflate compresses the streams.
// Only the PDF writer includes this header.
#pragma once

#include <fontconfig/fontconfig.h>
#include <harfbuzz/hb-ot.h>
#include <harfbuzz/hb-subset.h>
#include <harfbuzz/hb.h>
#include <libdeflate.h>

#include "platform/loaded_library.h"

// X(library's function, member) lists serve twice: PdfLibraries declares its members from them and
// bind_all binds them, so a new entry needs no other change. It also becomes required: without it
// no document opens. Entries have no separators, as bind_all expands them into the rest of an
// expression that starts with the library's handle. Fontconfig wants both substitute calls made on
// a pattern before it is matched or sorted. FcPatternReference adds an owner, and FcPatternDestroy
// gives up one reference; strings and character sets got from a pattern live only as long as it
// does.
#define PDF_FONTCONFIG_FUNCTIONS(X)                                                                \
    X(FcInit, fc_init)                                                                             \
    X(FcPatternCreate, fc_pattern_create)                                                          \
    X(FcPatternDestroy, fc_pattern_destroy)                                                        \
    X(FcPatternAddString, fc_pattern_add_string)                                                   \
    X(FcPatternAddInteger, fc_pattern_add_integer)                                                 \
    X(FcPatternAddCharSet, fc_pattern_add_charset)                                                 \
    X(FcPatternGetCharSet, fc_pattern_get_charset)                                                 \
    X(FcPatternGetInteger, fc_pattern_get_integer)                                                 \
    X(FcPatternGetString, fc_pattern_get_string)                                                   \
    X(FcCharSetCreate, fc_charset_create)                                                          \
    X(FcCharSetDestroy, fc_charset_destroy)                                                        \
    X(FcCharSetAddChar, fc_charset_add_char)                                                       \
    X(FcCharSetHasChar, fc_charset_has_char)                                                       \
    X(FcConfigSubstitute, fc_config_substitute)                                                    \
    X(FcDefaultSubstitute, fc_default_substitute)                                                  \
    X(FcFontMatch, fc_font_match)                                                                  \
    X(FcFontSort, fc_font_sort)                                                                    \
    X(FcFontSetDestroy, fc_font_set_destroy)                                                       \
    X(FcPatternReference, fc_pattern_reference)

// The blob loader gives null on failure, but hb_face_create gives an empty face instead, so a null
// check on the face proves nothing. face_blob and face_table return a new reference, to be given
// back through blob_destroy. Advances come in font units unless a scale is set: at 2048 units an
// em, 1229 is 1229 * 1000 / 2048, about 600 in PDF glyph space. hb_set_add belongs to the core
// library, so it is bound here even for the subsetter's glyph set.
#define PDF_HARFBUZZ_FUNCTIONS(X)                                                                  \
    X(hb_blob_create_from_file_or_fail, blob_from_file)                                            \
    X(hb_blob_destroy, blob_destroy)                                                               \
    X(hb_blob_get_data, blob_data)                                                                 \
    X(hb_face_create, face_create)                                                                 \
    X(hb_face_destroy, face_destroy)                                                               \
    X(hb_face_get_upem, face_upem)                                                                 \
    X(hb_face_get_glyph_count, face_glyph_count)                                                   \
    X(hb_face_reference_blob, face_blob)                                                           \
    X(hb_face_reference_table, face_table)                                                         \
    X(hb_font_create, font_create)                                                                 \
    X(hb_font_destroy, font_destroy)                                                               \
    X(hb_font_get_nominal_glyph, nominal_glyph)                                                    \
    X(hb_font_get_glyph_h_advance, glyph_advance)                                                  \
    X(hb_font_get_glyph_extents, glyph_extents)                                                    \
    X(hb_font_get_h_extents, h_extents)                                                            \
    X(hb_ot_name_get_utf8, name_utf8)                                                              \
    X(hb_ot_metrics_get_position, metrics_position)                                                \
    X(hb_set_add, set_add)

// The glyph set belongs to the subset input and goes with it, so it is not destroyed separately.
// The result is a new face, or null on failure, released through face_destroy. HarfBuzz renumbers
// glyphs unless the flags tell it to retain them, and the embedded map from codes to glyphs relies
// on the numbers staying as they were.
#define PDF_SUBSET_FUNCTIONS(X)                                                                    \
    X(hb_subset_input_create_or_fail, subset_input_create)                                         \
    X(hb_subset_input_destroy, subset_input_destroy)                                               \
    X(hb_subset_input_glyph_set, subset_glyph_set)                                                 \
    X(hb_subset_input_set_flags, subset_set_flags)                                                 \
    X(hb_subset_or_fail, subset)

// The zlib form is needed because a PDF's /FlateDecode streams carry the zlib header and checksum,
// which raw deflate data lacks.
#define PDF_DEFLATE_FUNCTIONS(X)                                                                   \
    X(libdeflate_alloc_compressor, alloc_compressor)                                               \
    X(libdeflate_free_compressor, free_compressor)                                                 \
    X(libdeflate_zlib_compress, zlib_compress)                                                     \
    X(libdeflate_zlib_compress_bound, zlib_compress_bound)

struct PdfLibraries {
    // Kept beside the pointers so that pdf_reset_state, by assigning a fresh table, resets both
    // together.
    LibraryLoad load;
    PDF_FONTCONFIG_FUNCTIONS(LIBRARY_FUNCTION_MEMBER)
    PDF_HARFBUZZ_FUNCTIONS(LIBRARY_FUNCTION_MEMBER)
    PDF_SUBSET_FUNCTIONS(LIBRARY_FUNCTION_MEMBER)
    PDF_DEFLATE_FUNCTIONS(LIBRARY_FUNCTION_MEMBER)
};
// Shared by all surfaces. Call through it only after pdf_libraries_loaded has given true; after a
// failure some members may be bound and others not. A surface frees its compressor through this
// table, so it has to be destroyed before pdf_reset_state runs.
extern PdfLibraries pdf_lib;

// Loads them all on the first call; false when any is missing.
[[nodiscard]] bool pdf_libraries_loaded();
