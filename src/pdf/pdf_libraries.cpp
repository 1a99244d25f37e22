#include "pdf/pdf_libraries.h"

#include "platform/loaded_library.h"

#include <dlfcn.h>

PdfLibraries pdf_lib;

namespace {

bool bind_fontconfig(void* l) {
    return bind_symbol(l, pdf_lib.fc_init, "FcInit") &&
           bind_symbol(l, pdf_lib.fc_pattern_create, "FcPatternCreate") &&
           bind_symbol(l, pdf_lib.fc_pattern_destroy, "FcPatternDestroy") &&
           bind_symbol(l, pdf_lib.fc_pattern_add_string, "FcPatternAddString") &&
           bind_symbol(l, pdf_lib.fc_pattern_add_integer, "FcPatternAddInteger") &&
           bind_symbol(l, pdf_lib.fc_pattern_add_charset, "FcPatternAddCharSet") &&
           bind_symbol(l, pdf_lib.fc_pattern_get_charset, "FcPatternGetCharSet") &&
           bind_symbol(l, pdf_lib.fc_pattern_get_integer, "FcPatternGetInteger") &&
           bind_symbol(l, pdf_lib.fc_pattern_get_string, "FcPatternGetString") &&
           bind_symbol(l, pdf_lib.fc_charset_create, "FcCharSetCreate") &&
           bind_symbol(l, pdf_lib.fc_charset_destroy, "FcCharSetDestroy") &&
           bind_symbol(l, pdf_lib.fc_charset_add_char, "FcCharSetAddChar") &&
           bind_symbol(l, pdf_lib.fc_charset_has_char, "FcCharSetHasChar") &&
           bind_symbol(l, pdf_lib.fc_config_substitute, "FcConfigSubstitute") &&
           bind_symbol(l, pdf_lib.fc_default_substitute, "FcDefaultSubstitute") &&
           bind_symbol(l, pdf_lib.fc_font_match, "FcFontMatch");
}

bool bind_harfbuzz(void* l) {
    return bind_symbol(l, pdf_lib.blob_from_file, "hb_blob_create_from_file_or_fail") &&
           bind_symbol(l, pdf_lib.blob_destroy, "hb_blob_destroy") &&
           bind_symbol(l, pdf_lib.blob_data, "hb_blob_get_data") &&
           bind_symbol(l, pdf_lib.face_create, "hb_face_create") &&
           bind_symbol(l, pdf_lib.face_destroy, "hb_face_destroy") &&
           bind_symbol(l, pdf_lib.face_upem, "hb_face_get_upem") &&
           bind_symbol(l, pdf_lib.face_glyph_count, "hb_face_get_glyph_count") &&
           bind_symbol(l, pdf_lib.face_blob, "hb_face_reference_blob") &&
           bind_symbol(l, pdf_lib.face_table, "hb_face_reference_table") &&
           bind_symbol(l, pdf_lib.font_create, "hb_font_create") &&
           bind_symbol(l, pdf_lib.font_destroy, "hb_font_destroy") &&
           bind_symbol(l, pdf_lib.nominal_glyph, "hb_font_get_nominal_glyph") &&
           bind_symbol(l, pdf_lib.glyph_advance, "hb_font_get_glyph_h_advance") &&
           bind_symbol(l, pdf_lib.glyph_extents, "hb_font_get_glyph_extents") &&
           bind_symbol(l, pdf_lib.h_extents, "hb_font_get_h_extents") &&
           bind_symbol(l, pdf_lib.name_utf8, "hb_ot_name_get_utf8") &&
           bind_symbol(l, pdf_lib.metrics_position, "hb_ot_metrics_get_position") &&
           bind_symbol(l, pdf_lib.set_add, "hb_set_add");
}

bool bind_subset(void* l) {
    return bind_symbol(l, pdf_lib.subset_input_create, "hb_subset_input_create_or_fail") &&
           bind_symbol(l, pdf_lib.subset_input_destroy, "hb_subset_input_destroy") &&
           bind_symbol(l, pdf_lib.subset_glyph_set, "hb_subset_input_glyph_set") &&
           bind_symbol(l, pdf_lib.subset_set_flags, "hb_subset_input_set_flags") &&
           bind_symbol(l, pdf_lib.subset, "hb_subset_or_fail");
}

bool bind_deflate(void* l) {
    return bind_symbol(l, pdf_lib.alloc_compressor, "libdeflate_alloc_compressor") &&
           bind_symbol(l, pdf_lib.free_compressor, "libdeflate_free_compressor") &&
           bind_symbol(l, pdf_lib.zlib_compress, "libdeflate_zlib_compress") &&
           bind_symbol(l, pdf_lib.zlib_compress_bound, "libdeflate_zlib_compress_bound");
}

} // namespace

bool pdf_libraries_loaded() {
    if (pdf_lib.tried) return pdf_lib.loaded;
    pdf_lib.tried = true;
    void* fontconfig = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    void* harfbuzz = dlopen("libharfbuzz.so.0", RTLD_NOW | RTLD_LOCAL);
    void* subset = dlopen("libharfbuzz-subset.so.0", RTLD_NOW | RTLD_LOCAL);
    void* deflate = dlopen("libdeflate.so.0", RTLD_NOW | RTLD_LOCAL);
    pdf_lib.loaded = fontconfig && harfbuzz && subset && deflate && bind_fontconfig(fontconfig) &&
                     bind_harfbuzz(harfbuzz) && bind_subset(subset) && bind_deflate(deflate) &&
                     pdf_lib.fc_init();
    return pdf_lib.loaded;
}
