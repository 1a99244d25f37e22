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

struct PdfLibraries {
    bool tried = false;
    bool loaded = false;
    decltype(&::FcInit) fc_init = nullptr;
    decltype(&::FcPatternCreate) fc_pattern_create = nullptr;
    decltype(&::FcPatternDestroy) fc_pattern_destroy = nullptr;
    decltype(&::FcPatternAddString) fc_pattern_add_string = nullptr;
    decltype(&::FcPatternAddInteger) fc_pattern_add_integer = nullptr;
    decltype(&::FcPatternAddCharSet) fc_pattern_add_charset = nullptr;
    decltype(&::FcPatternGetCharSet) fc_pattern_get_charset = nullptr;
    decltype(&::FcPatternGetInteger) fc_pattern_get_integer = nullptr;
    decltype(&::FcPatternGetString) fc_pattern_get_string = nullptr;
    decltype(&::FcCharSetCreate) fc_charset_create = nullptr;
    decltype(&::FcCharSetDestroy) fc_charset_destroy = nullptr;
    decltype(&::FcCharSetAddChar) fc_charset_add_char = nullptr;
    decltype(&::FcCharSetHasChar) fc_charset_has_char = nullptr;
    decltype(&::FcConfigSubstitute) fc_config_substitute = nullptr;
    decltype(&::FcDefaultSubstitute) fc_default_substitute = nullptr;
    decltype(&::FcFontMatch) fc_font_match = nullptr;
    decltype(&::hb_blob_create_from_file_or_fail) blob_from_file = nullptr;
    decltype(&::hb_blob_destroy) blob_destroy = nullptr;
    decltype(&::hb_blob_get_data) blob_data = nullptr;
    decltype(&::hb_face_create) face_create = nullptr;
    decltype(&::hb_face_destroy) face_destroy = nullptr;
    decltype(&::hb_face_get_upem) face_upem = nullptr;
    decltype(&::hb_face_get_glyph_count) face_glyph_count = nullptr;
    decltype(&::hb_face_reference_blob) face_blob = nullptr;
    decltype(&::hb_face_reference_table) face_table = nullptr;
    decltype(&::hb_font_create) font_create = nullptr;
    decltype(&::hb_font_destroy) font_destroy = nullptr;
    decltype(&::hb_font_get_nominal_glyph) nominal_glyph = nullptr;
    decltype(&::hb_font_get_glyph_h_advance) glyph_advance = nullptr;
    decltype(&::hb_font_get_glyph_extents) glyph_extents = nullptr;
    decltype(&::hb_font_get_h_extents) h_extents = nullptr;
    decltype(&::hb_ot_name_get_utf8) name_utf8 = nullptr;
    decltype(&::hb_ot_metrics_get_position) metrics_position = nullptr;
    decltype(&::hb_set_add) set_add = nullptr;
    decltype(&::hb_subset_input_create_or_fail) subset_input_create = nullptr;
    decltype(&::hb_subset_input_destroy) subset_input_destroy = nullptr;
    decltype(&::hb_subset_input_glyph_set) subset_glyph_set = nullptr;
    decltype(&::hb_subset_input_set_flags) subset_set_flags = nullptr;
    decltype(&::hb_subset_or_fail) subset = nullptr;
    decltype(&::libdeflate_alloc_compressor) alloc_compressor = nullptr;
    decltype(&::libdeflate_free_compressor) free_compressor = nullptr;
    decltype(&::libdeflate_zlib_compress) zlib_compress = nullptr;
    decltype(&::libdeflate_zlib_compress_bound) zlib_compress_bound = nullptr;
};
extern PdfLibraries pdf_lib;

// Loads them all on the first call; false when any is missing.
[[nodiscard]] bool pdf_libraries_loaded();
