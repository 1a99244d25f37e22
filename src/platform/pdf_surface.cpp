/*
 * Writes a PDF document to a sink while its pages are still being drawn. Opening loads the
 * libraries, picks two faces and buffers the header. Drawing appends text to the current page, and
 * ending a page queues it for a second thread to deflate; the caller's thread then writes finished
 * pages in order. Fonts, page tree and cross-reference table come last, when the used glyphs and
 * the object offsets are known. The first failure stays in the document's state and stops further
 * output.
 */
#include "platform/pdf_surface.h"

#include <fontconfig/fontconfig.h>
#include <harfbuzz/hb-ot.h>
#include <harfbuzz/hb-subset.h>
#include <harfbuzz/hb.h>
#include <libdeflate.h>

#include <dlfcn.h>
#include <langinfo.h>
#include <locale.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// fontconfig finds the face, HarfBuzz reads it (glyphs, advances, metrics) and subsets
// it, libdeflate compresses the streams. All are loaded with the first document, so a
// program that never writes PDF does not pay for them at start-up. The PDF objects are
// written here: text as glyph numbers in one content stream a page, which is what makes
// a page cheap to write.
struct PdfLibraries {
    // Set by the first attempt whatever its result, so a missing library is not searched for again
    // with each document.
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
// Filled by libraries_loaded() before any other call goes through it and only read afterwards, so
// the deflating thread uses it without a lock.
PdfLibraries lib;

// F is the member's own pointer type, so the untyped address from dlsym gets the signature that
// the library's header declares.
template <typename F> bool bind(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// The chain stops at the first missing symbol and leaves the later members null, so the table may
// be used only when the whole load has returned true.
bool bind_fontconfig(void* l) {
    return bind(l, lib.fc_init, "FcInit") && bind(l, lib.fc_pattern_create, "FcPatternCreate") &&
           bind(l, lib.fc_pattern_destroy, "FcPatternDestroy") &&
           bind(l, lib.fc_pattern_add_string, "FcPatternAddString") &&
           bind(l, lib.fc_pattern_add_integer, "FcPatternAddInteger") &&
           bind(l, lib.fc_pattern_add_charset, "FcPatternAddCharSet") &&
           bind(l, lib.fc_pattern_get_charset, "FcPatternGetCharSet") &&
           bind(l, lib.fc_pattern_get_integer, "FcPatternGetInteger") &&
           bind(l, lib.fc_pattern_get_string, "FcPatternGetString") &&
           bind(l, lib.fc_charset_create, "FcCharSetCreate") &&
           bind(l, lib.fc_charset_destroy, "FcCharSetDestroy") &&
           bind(l, lib.fc_charset_add_char, "FcCharSetAddChar") &&
           bind(l, lib.fc_charset_has_char, "FcCharSetHasChar") &&
           bind(l, lib.fc_config_substitute, "FcConfigSubstitute") &&
           bind(l, lib.fc_default_substitute, "FcDefaultSubstitute") &&
           bind(l, lib.fc_font_match, "FcFontMatch");
}

bool bind_harfbuzz(void* l) {
    return bind(l, lib.blob_from_file, "hb_blob_create_from_file_or_fail") &&
           bind(l, lib.blob_destroy, "hb_blob_destroy") &&
           bind(l, lib.blob_data, "hb_blob_get_data") &&
           bind(l, lib.face_create, "hb_face_create") &&
           bind(l, lib.face_destroy, "hb_face_destroy") &&
           bind(l, lib.face_upem, "hb_face_get_upem") &&
           bind(l, lib.face_glyph_count, "hb_face_get_glyph_count") &&
           bind(l, lib.face_blob, "hb_face_reference_blob") &&
           bind(l, lib.face_table, "hb_face_reference_table") &&
           bind(l, lib.font_create, "hb_font_create") &&
           bind(l, lib.font_destroy, "hb_font_destroy") &&
           bind(l, lib.nominal_glyph, "hb_font_get_nominal_glyph") &&
           bind(l, lib.glyph_advance, "hb_font_get_glyph_h_advance") &&
           bind(l, lib.glyph_extents, "hb_font_get_glyph_extents") &&
           bind(l, lib.h_extents, "hb_font_get_h_extents") &&
           bind(l, lib.name_utf8, "hb_ot_name_get_utf8") &&
           bind(l, lib.metrics_position, "hb_ot_metrics_get_position") &&
           bind(l, lib.set_add, "hb_set_add");
}

bool bind_subset(void* l) {
    return bind(l, lib.subset_input_create, "hb_subset_input_create_or_fail") &&
           bind(l, lib.subset_input_destroy, "hb_subset_input_destroy") &&
           bind(l, lib.subset_glyph_set, "hb_subset_input_glyph_set") &&
           bind(l, lib.subset_set_flags, "hb_subset_input_set_flags") &&
           bind(l, lib.subset, "hb_subset_or_fail");
}

bool bind_deflate(void* l) {
    return bind(l, lib.alloc_compressor, "libdeflate_alloc_compressor") &&
           bind(l, lib.free_compressor, "libdeflate_free_compressor") &&
           bind(l, lib.zlib_compress, "libdeflate_zlib_compress") &&
           bind(l, lib.zlib_compress_bound, "libdeflate_zlib_compress_bound");
}

bool libraries_loaded() {
    if (lib.tried) return lib.loaded;
    lib.tried = true;
    // RTLD_NOW resolves every symbol here, so an unusable library fails now and not in the middle
    // of a document. The handles are never closed, because the bound pointers stay in use.
    void* fontconfig = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    void* harfbuzz = dlopen("libharfbuzz.so.0", RTLD_NOW | RTLD_LOCAL);
    void* subset = dlopen("libharfbuzz-subset.so.0", RTLD_NOW | RTLD_LOCAL);
    void* deflate = dlopen("libdeflate.so.0", RTLD_NOW | RTLD_LOCAL);
    // FcInit comes last because it is called through a pointer that the chain has only just bound.
    lib.loaded = fontconfig && harfbuzz && subset && deflate && bind_fontconfig(fontconfig) &&
                 bind_harfbuzz(harfbuzz) && bind_subset(subset) && bind_deflate(deflate) &&
                 lib.fc_init();
    return lib.loaded;
}

// The characters a face must have: letters, the box drawing and the shades and blocks.
constexpr char32_t required_characters[] = {U'A',      U'a',      U'0',     U'\u2500',
                                            U'\u2554', U'\u2591', U'\u2588'};

// A monospaced TrueType face with the required characters, or nullptr.
FcPattern* match_face(PdfFace face) {
    FcPattern* pattern = lib.fc_pattern_create();
    FcCharSet* wanted = lib.fc_charset_create();
    for (char32_t c : required_characters) lib.fc_charset_add_char(wanted, FcChar32(c));
    lib.fc_pattern_add_string(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
    lib.fc_pattern_add_integer(pattern, FC_SPACING, FC_MONO);
    lib.fc_pattern_add_integer(pattern, FC_WEIGHT,
                               face == PdfFace::bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    lib.fc_pattern_add_integer(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // TrueType outlines: the font file is embedded as it is, subset.
    lib.fc_pattern_add_string(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    lib.fc_pattern_add_charset(pattern, FC_CHARSET, wanted);
    // The pattern holds its own reference to the set, so this one can be released at once.
    lib.fc_charset_destroy(wanted);
    // FcFontMatch expects both substitutions to have run: the first applies the configured rules,
    // the second fills in what is still unset.
    lib.fc_config_substitute(nullptr, pattern, FcMatchPattern);
    lib.fc_default_substitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = lib.fc_font_match(nullptr, pattern, &result);
    lib.fc_pattern_destroy(pattern);
    if (!match) return nullptr;
    // fontconfig returns the nearest face it has, which may lack what was asked for, so spacing
    // and characters are checked again. `has` belongs to the match and is not destroyed here.
    FcCharSet* has = nullptr;
    int spacing = 0;
    bool usable = lib.fc_pattern_get_charset(match, FC_CHARSET, 0, &has) == FcResultMatch &&
                  lib.fc_pattern_get_integer(match, FC_SPACING, 0, &spacing) == FcResultMatch &&
                  spacing == FC_MONO;
    // `usable` is tested first, so a character set that was not found is never asked.
    for (char32_t c : required_characters)
        usable = usable && lib.fc_charset_has_char(has, FcChar32(c));
    if (!usable) {
        lib.fc_pattern_destroy(match);
        return nullptr;
    }
    return match;
}

// Unicode to character code of one face; the first few thousand code points directly.
class CodeMap {
  public:
    // Cannot clash with a real code, since codes stay below 0x10000.
    static constexpr uint32_t unknown = UINT32_MAX;
    // 0x2600 gives 9728 entries of four bytes, about 38 KB a face, and takes in the box drawing
    // and block characters, the highest required one being U+2588.
    static constexpr char32_t direct_limit = 0x2600;

    // `unknown` means the character was never asked for; one without a glyph is stored as
    // notdef_code.
    uint32_t find(char32_t c) const {
        if (c < direct_limit) return direct[c];
        auto it = others.find(c);
        return it == others.end() ? unknown : it->second;
    }
    void store(char32_t c, uint32_t code) {
        if (c < direct_limit)
            direct[c] = code;
        else
            others[c] = code;
    }

  private:
    std::vector<uint32_t> direct = std::vector<uint32_t>(direct_limit, unknown);
    std::unordered_map<char32_t, uint32_t> others;
};

// Text of a number as a PDF content stream takes it: at most `decimals` places, no
// trailing zeros.
void append_number(std::string& out, double value, int decimals = 3) {
    char text[32];
    // std::to_chars ignores the locale, so the decimal sign is a point, and the fixed format
    // yields no exponent; PDF numbers allow neither a comma nor an exponent.
    auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // A value too long for the buffer becomes 0, which keeps the stream readable.
    if (error != std::errc()) {
        out += '0';
        return;
    }
    char* dot = std::find(text, end, '.');
    // 12.500 becomes 12.5 and 3.000 becomes 3. Without the test for a point, 100 written with no
    // decimals would shrink to 1.
    if (dot != end) {
        while (end[-1] == '0') --end;
        if (end[-1] == '.') --end;
    }
    // A small negative value such as -0.0001 rounds to -0.000 and is trimmed to -0, which is
    // written as plain 0.
    if (end - text == 2 && text[0] == '-' && text[1] == '0') {
        out += '0';
        return;
    }
    out.append(text, end);
}

// Callers cast to uint64_t, because a uint32_t would fit this overload and the one for double
// equally well and not compile.
void append_number(std::string& out, uint64_t value) {
    char text[24];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    out.append(text, error == std::errc() ? end : text);
}

// Writes the low 16 bits as four digits, highest first: 0x2500 gives 2500.
void append_hex4(std::string& out, uint32_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(value >> shift) & 15];
}

// A Unicode character as UTF-16 hex digits, as a ToUnicode map writes it.
void append_utf16_hex(std::string& out, char32_t c) {
    if (c >= 0x10000) {
        // Beyond 16 bits a character becomes a surrogate pair: U+1F600 leaves 0xF600, whose upper
        // bits give D83D and whose lower ten bits give DE00.
        c -= 0x10000;
        append_hex4(out, 0xD800 + (c >> 10));
        append_hex4(out, 0xDC00 + (c & 0x3FF));
    } else {
        append_hex4(out, c);
    }
}

// Character codes in the pages' strings. Printable ASCII is its own one-byte code, so a
// page's text stays text in its content stream (and deflates as well as text does); other
// glyphs take the remaining one-byte codes, then two-byte codes from 0x8000. A code is the
// glyph's CID too: one encoding serves every document.
constexpr uint32_t notdef_code = 0;
// A first byte of 0x80 or more tells the reader that a second byte follows. The code space ranges
// in both character maps must agree with this.
constexpr uint32_t first_two_byte_code = 0x8000;
// Leaves 32768 two-byte codes, 0x8000 to 0xFFFF.
constexpr uint32_t code_limit = 0x10000;
// Maps each code to the CID of the same number; the second range starts at 32768, which is 0x8000.
constexpr std::string_view encoding_cmap =
    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
    "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def\n"
    "/CMapName /TAVREL-Text def\n/CMapType 1 def\n"
    "2 begincodespacerange\n<00> <7F>\n<8000> <FFFF>\nendcodespacerange\n"
    "2 begincidrange\n<00> <7F> 0\n<8000> <FFFF> 32768\nendcidrange\n"
    "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
// Goes into the stream's dictionary and repeats the name and system information that the map
// itself declares, so the two must be changed together.
constexpr std::string_view encoding_dictionary =
    " /Type /CMap /CMapName /TAVREL-Text"
    " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";

// 0x7F is left out here and is given to other glyphs by free_code().
constexpr bool is_ascii_code(char32_t c) {
    return c >= 0x20 && c < 0x7F;
}

// One face of the document: the HarfBuzz face, its metrics in PDF glyph space (1000 a
// unit of the font's size), and the codes given so far: the glyph and the first
// character of each (for the text a reader copies).
struct FontFace {
    FcPattern* pattern = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    std::string file;
    double units_to_pdf = 1;
    int advance = 600; // every glyph's width: the face is monospaced
    // Keyed by character, while code_of_glyph is keyed by glyph, so that two characters with one
    // glyph share one code.
    CodeMap codes;
    std::vector<uint32_t> code_of_glyph; // CodeMap::unknown for a glyph not used
    // give() keeps this and character_of_code at the same length; codes skipped on the way hold
    // glyph 0 and character 0.
    std::vector<uint32_t> glyph_of_code; // up to the highest code given
    std::vector<char32_t> character_of_code;
    uint32_t next_one_byte = 1; // the next free one-byte code to try
    uint32_t next_two_byte = first_two_byte_code;
    // Set by the first character looked up. A face that stays unused gets no font objects and no
    // entry in the resources.
    bool used = false;

    // Frees in the reverse order of load(), testing each pointer because load() can return at any
    // step.
    ~FontFace() {
        if (font) lib.font_destroy(font);
        if (face) lib.face_destroy(face);
        if (blob) lib.blob_destroy(blob);
        if (pattern) lib.fc_pattern_destroy(pattern);
    }

    // Each object goes into its member as soon as it exists, so a return of false needs no
    // cleanup: the destructor does it.
    bool load(PdfFace which) {
        pattern = match_face(which);
        if (!pattern) return false;
        FcChar8* path = nullptr;
        int index = 0;
        if (lib.fc_pattern_get_string(pattern, FC_FILE, 0, &path) != FcResultMatch) return false;
        // A collection file holds several faces and the index picks one; it stays 0 when the match
        // names none.
        lib.fc_pattern_get_integer(pattern, FC_INDEX, 0, &index);
        // Copied, because the path belongs to the pattern.
        file = reinterpret_cast<const char*>(path);
        blob = lib.blob_from_file(file.c_str());
        if (!blob) return false;
        // HarfBuzz returns an empty face instead of null for data it cannot read, and the glyph
        // count tested below then is 0.
        face = lib.face_create(blob, unsigned(index));
        font = lib.font_create(face);
        unsigned upem = lib.face_upem(face);
        unsigned count = lib.face_glyph_count(face);
        if (upem == 0 || count == 0 || !outlines_are_truetype()) return false;
        units_to_pdf = 1000.0 / upem;
        hb_codepoint_t m = 0;
        if (!lib.nominal_glyph(font, 'M', &m)) return false;
        // With 2048 units to the em, an advance of 1229 becomes 1229 * 1000 / 2048 = 600.1, stored
        // as 600.
        advance = int(std::lround(lib.glyph_advance(font, m) * units_to_pdf));
        code_of_glyph.assign(count, CodeMap::unknown);
        // Code 0 shows glyph 0, the missing-glyph shape. Its character is 0, which keeps it out of
        // the ToUnicode map. The table must have its size before this, since give() writes into
        // it.
        give(notdef_code, 0, 0);
        return advance > 0;
    }

    // Grows both tables up to the code. The first two-byte code, 0x8000, takes them to 32769
    // entries, most of them unused. `glyph` must be below the face's glyph count.
    void give(uint32_t code, uint32_t glyph, char32_t c) {
        if (glyph_of_code.size() <= code) {
            glyph_of_code.resize(code + 1, 0);
            character_of_code.resize(code + 1, 0);
        }
        glyph_of_code[code] = glyph;
        character_of_code[code] = c;
        code_of_glyph[glyph] = code;
    }

    // A code no glyph has yet for the character c, or notdef_code when all are taken.
    uint32_t free_code(char32_t c) {
        // Cannot be taken already: the search below skips the printable ASCII range, so only the
        // character itself gets this code.
        if (is_ascii_code(c)) return c;
        while (next_one_byte < 0x80 && is_ascii_code(next_one_byte)) ++next_one_byte;
        // The one-byte codes besides ASCII are 1 to 0x1F and 0x7F, 32 in all; the next new glyph
        // after them gets 0x8000.
        if (next_one_byte < 0x80) return next_one_byte++;
        if (next_two_byte < code_limit) return next_two_byte++;
        return notdef_code;
    }

    // Finds the code in three steps: by character in the cache, then by glyph, then by giving out
    // a new one. Drawing thereby also records which glyphs the font subset must hold.
    uint32_t code(char32_t c) {
        uint32_t found = codes.find(c);
        if (found != CodeMap::unknown) return found;
        used = true;
        hb_codepoint_t glyph = 0;
        // A character the face lacks, or a glyph number beyond the table, falls back to glyph 0
        // and so to notdef_code.
        if (!lib.nominal_glyph(font, hb_codepoint_t(c), &glyph) || glyph >= code_of_glyph.size())
            glyph = 0;
        // If a no-break space and a space share a glyph, whichever is drawn first sets the code,
        // and copied text shows that character for both.
        found = code_of_glyph[glyph];
        if (found == CodeMap::unknown) {
            found = free_code(c);
            // With all codes taken nothing is recorded, and the character is drawn as the missing
            // glyph.
            if (found != notdef_code) give(found, glyph, c);
        }
        // Failures are stored too, so a missing character costs the full lookup only once.
        codes.store(c, found);
        return found;
    }

    // A missing table comes back as an empty blob, so its length answers the question. The font is
    // embedded as FontFile2 under a CIDFontType2 font, which takes TrueType outlines.
    [[nodiscard]] bool outlines_are_truetype() const {
        hb_blob_t* glyf = lib.face_table(face, HB_TAG('g', 'l', 'y', 'f'));
        unsigned length = 0;
        lib.blob_data(glyf, &length);
        lib.blob_destroy(glyf);
        return length > 0;
    }

    // The face's PostScript name, as a PDF name may hold it.
    [[nodiscard]] std::string postscript_name() const {
        char name[128] = {};
        // Room in the buffer on the way in, the terminator included, so a longer name is cut off.
        unsigned size = sizeof name;
        lib.name_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
        std::string s;
        // Letters, digits and hyphens need no escaping in a PDF name; the rest is dropped, and a
        // name with nothing left gets a substitute.
        for (const char* p = name; *p; ++p)
            if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') ||
                *p == '-')
                s += *p;
        return s.empty() ? "Monospace" : s;
    }
};

// Objects known before any page: the catalog, the page tree and the shared resources.
constexpr uint32_t catalog_object = 1;
// Fixed numbers let the catalog and the pages refer to objects that are written only at the end.
// The catalog and trailer text contain 1, 2 and 4 as literals, so those strings must follow any
// change here.
constexpr uint32_t pages_object = 2;
constexpr uint32_t resources_object = 3;
constexpr uint32_t info_object = 4;
constexpr uint32_t encoding_object = 5;
constexpr uint32_t first_font_object = 6; // one a face: the Type0 font dictionary
// Numbers 6 and 7 belong to the two faces; new_object() counts on from here.
constexpr uint32_t first_free_object = 8;

constexpr std::size_t sink_chunk = 64 * 1024;
// The fastest level of libdeflate that still compresses.
constexpr int deflate_level = 1;

// Deflates into `packed` (resized to fit); the compressed length.
std::size_t deflate_into(libdeflate_compressor* compressor, std::string_view data,
                         std::vector<uint8_t>& packed) {
    // With an output buffer of this size the compressor cannot run out of room. The buffer only
    // grows, so it can serve many calls.
    std::size_t bound = lib.zlib_compress_bound(compressor, data.size());
    if (packed.size() < bound) packed.resize(bound);
    return lib.zlib_compress(compressor, data.data(), data.size(), packed.data(), packed.size());
}

// A finished page on its way out: its content and, once deflated, the packed bytes.
struct PageJob {
    uint32_t stream_object = 0;
    uint32_t page_object = 0;
    std::string content;
    std::vector<uint8_t> packed;
    std::size_t packed_length = 0;
    bool ready = false;
};

// Deflates finished pages on a second thread while the next ones are drawn, and hands them
// back in order. At most `depth` pages wait, so memory stays bounded. Without the thread
// (it could not start) a page is deflated when it is handed in.
class PageDeflater {
  public:
    static constexpr std::size_t depth = 8;

    ~PageDeflater() {
        if (worker.joinable()) {
            {
                std::lock_guard lock(mutex);
                // Set under the mutex, or the worker could test its condition just before and then
                // sleep through the notification.
                stopping = true;
            }
            work_waiting.notify_one();
            // The worker may still be using the compressor, so it must have ended before that is
            // freed.
            worker.join();
        }
        if (compressor) lib.free_compressor(compressor);
    }

    [[nodiscard]] bool start(int level) {
        compressor = lib.alloc_compressor(level);
        if (!compressor) return false;
        // Signals stay with the program's own thread.
        sigset_t all, old;
        sigfillset(&all);
        // A new thread inherits the signal mask of its creator, so all signals are blocked while
        // it starts and the old mask is put back afterwards.
        pthread_sigmask(SIG_SETMASK, &all, &old);
        try {
            // If the thread cannot start, `worker` stays unjoinable. hand_in() takes that as the
            // sign to deflate the page itself, so start() still succeeds.
            worker = std::thread([this] { run(); });
        } catch (const std::system_error&) {
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        return true;
    }

    // Takes the page; waits first while `depth` pages are waiting to be taken back.
    void hand_in(PageJob job) {
        std::unique_lock lock(mutex);
        // Without a worker each page is ready on arrival, so ready_count keeps up with the queue
        // and take_back() never has to wait.
        if (!worker.joinable()) {
            job.packed_length = deflate_into(compressor, job.content, job.packed);
            job.ready = true;
            ++ready_count;
        }
        jobs.push_back(std::move(job));
        // Unlocked before the notification, so the woken worker does not run straight into a held
        // mutex.
        lock.unlock();
        work_waiting.notify_one();
    }

    // The oldest page when it is deflated (waiting for it when `wait`, or when too many
    // pages wait); false when there is none to take.
    bool take_back(PageJob& job, bool wait) {
        std::unique_lock lock(mutex);
        if (jobs.empty()) return false;
        if (!jobs.front().ready) {
            // With 8 pages queued the call waits even without `wait`. Since the drawing side takes
            // pages back after every hand-in, at most 7 are left when it goes on.
            if (!wait && jobs.size() < depth) return false;
            // The front page cannot disappear during the wait, because pages are removed only by
            // this method.
            page_ready.wait(lock, [this] { return jobs.front().ready; });
        }
        job = std::move(jobs.front());
        jobs.pop_front();
        // The count is also the worker's position in the queue. If it is busy with the second page
        // when the first is taken, that page becomes index 0 and the count drops from 1 to 0 with
        // it.
        --ready_count;
        return true;
    }

  private:
    libdeflate_compressor* compressor = nullptr;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable work_waiting;
    std::condition_variable page_ready;
    std::deque<PageJob> jobs; // in page order; the ready ones lead
    // The number of deflated pages at the front, and so the index of the next page to deflate.
    std::size_t ready_count = 0;
    bool stopping = false;

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            work_waiting.wait(lock, [this] { return stopping || ready_count < jobs.size(); });
            // Nothing left to deflate means that `stopping` ended the wait. Pages still queued at
            // that moment are deflated before the thread returns.
            if (ready_count == jobs.size()) return;
            // A deque's elements stay where they are while others come and go at its ends.
            PageJob& job = jobs[ready_count];
            // Deflating runs unlocked, so pages can be handed in and taken back meanwhile. This
            // page stays in the queue because its `ready` is still false.
            lock.unlock();
            job.packed_length = deflate_into(compressor, job.content, job.packed);
            lock.lock();
            job.ready = true;
            ++ready_count;
            page_ready.notify_one();
        }
    }
};

} // namespace

// The state of one document. Objects are appended to `out`, which goes to the sink in chunks, so
// offset + out.size() is at any time the position in the document of the next byte.
struct PdfSurface::Impl {
    PdfSink sink;
    PdfPageSize size;
    std::array<FontFace, 2> faces;
    // Separate from the deflater's own, because one compressor must not be used by two threads at
    // once.
    libdeflate_compressor* compressor = nullptr; // for the fonts and maps
    PageDeflater deflater;
    std::string out;     // bytes waiting for the sink
    uint64_t offset = 0; // bytes handed to the sink so far
    // Indexed by object number. 0 means not written, which no real object can have, since the file
    // header comes first.
    std::vector<uint64_t> object_offsets = std::vector<uint64_t>(first_free_object, 0);
    std::vector<uint32_t> page_objects;
    std::string content; // the page being drawn
    std::vector<uint8_t> packed;
    // The text state of the content stream, so each run says only what changed.
    int current_face = -1;
    double current_size = 0;
    double current_scale = 100;
    PdfStatus state = PdfStatus::failed;
    // Lets finish() be called again without writing the end of the document twice.
    bool finished = false;

    ~Impl() {
        if (compressor) lib.free_compressor(compressor);
    }

    void send(bool all) {
        if (state != PdfStatus::ok) {
            // After a failure the output is dropped, so the buffer does not grow and the sink is
            // not called again.
            out.clear();
            return;
        }
        // Less than 64 KiB stays in the buffer unless `all` forces it out.
        if (out.empty() || (!all && out.size() < sink_chunk)) return;
        if (!sink({reinterpret_cast<const uint8_t*>(out.data()), out.size()}))
            state = PdfStatus::write_failed;
        // Counted before the buffer is cleared, so that the sum of the two, from which object
        // offsets are taken, stays the same.
        offset += out.size();
        out.clear();
    }

    uint32_t new_object() {
        // Reserves a number without writing anything, so that other objects can refer to it first;
        // the first one given is 8.
        object_offsets.push_back(0);
        return uint32_t(object_offsets.size() - 1);
    }

    void begin_object(uint32_t number) {
        // Must be taken before the object's first byte is appended, because the cross-reference
        // table points at its number.
        object_offsets[number] = offset + out.size();
        append_number(out, uint64_t(number));
        out += " 0 obj\n";
    }

    void end_object() {
        out += "endobj\n";
        send(false);
    }

    void reference(uint32_t number) {
        append_number(out, uint64_t(number));
        out += " 0 R";
    }

    void write_dictionary_object(uint32_t number, std::string_view dictionary) {
        begin_object(number);
        out += dictionary;
        out += '\n';
        end_object();
    }

    // A stream object of `length` deflated bytes; `extra` goes into its dictionary.
    void write_packed_stream(uint32_t number, std::span<const uint8_t> packed_bytes,
                             std::string_view extra = {}) {
        begin_object(number);
        out += "<< /Filter /FlateDecode /Length ";
        append_number(out, uint64_t(packed_bytes.size()));
        out += extra;
        out += " >>\nstream\n";
        out.append(reinterpret_cast<const char*>(packed_bytes.data()), packed_bytes.size());
        // The line break before endstream is not part of the data and not counted in the length
        // above.
        out += "\nendstream\n";
        end_object();
    }

    void write_stream(uint32_t number, std::string_view data, std::string_view extra = {}) {
        std::size_t length = deflate_into(compressor, data, packed);
        // `packed` is sized for the worst case, so only its first `length` bytes are data.
        write_packed_stream(number, {packed.data(), length}, extra);
    }

    // The page drawn so far goes to be deflated, and the next drawing starts a new one.
    void hand_in_page() {
        // Closes the text object that the page's first run opened; a blank page has none and stays
        // empty.
        if (!content.empty()) content += "ET\n";
        PageJob job;
        job.stream_object = new_object();
        job.page_object = new_object();
        // Recorded in the order the pages end, which becomes their order in the page tree.
        page_objects.push_back(job.page_object);
        // The text is swapped out rather than copied, and the next page starts with as much room
        // as this one had.
        job.content.swap(content);
        content.reserve(job.content.capacity());
        deflater.hand_in(std::move(job));
        // Each content stream starts without a font and with a scale of 100. A face of -1 matches
        // none, so the next run names its font and size again.
        current_face = -1;
        current_scale = 100;
        write_deflated_pages(false);
    }

    // The pages deflated so far, or every page handed in when `all`.
    void write_deflated_pages(bool all) {
        PageJob job;
        // The worker only deflates. Writing stays on the caller's thread, so the sink is never
        // called from another one.
        while (deflater.take_back(job, all)) {
            write_packed_stream(job.stream_object, {job.packed.data(), job.packed_length});
            begin_object(job.page_object);
            out += "<< /Type /Page /Parent ";
            reference(pages_object);
            out += " /Resources ";
            reference(resources_object);
            out += " /MediaBox [0 0 ";
            append_number(out, size.width);
            out += ' ';
            append_number(out, size.height);
            out += "] /Contents ";
            reference(job.stream_object);
            out += " >>\n";
            end_object();
        }
    }

    void draw(PdfFace which, double advance, double height, double x, double y,
              std::span<const char32_t> text) {
        auto i = int(which);
        FontFace& f = faces[std::size_t(i)];
        if (content.empty()) content += "BT\n";
        // The size is set together with the face, so a change of either repeats both.
        if (i != current_face || height != current_size) {
            content += i == 0 ? "/F1 " : "/F2 ";
            append_number(content, height);
            content += " Tf\n";
            current_face = i;
            current_size = height;
        }
        // Tz takes a percentage of the natural width. With a glyph advance of 600 and a height of
        // 10 a character is 6 points wide, so an advance of 6 gives 100 and one of 7.2 gives 120.
        double scale = 100 * advance / (f.advance / 1000.0 * height);
        // The tolerance absorbs rounding in the division, so equal runs do not repeat the
        // operator.
        if (std::abs(scale - current_scale) > 1e-6) {
            append_number(content, scale, 4);
            content += " Tz\n";
            current_scale = scale;
        }
        // Tm sets an absolute position, so a run does not depend on where the previous one ended.
        content += "1 0 0 1 ";
        append_number(content, x, 2);
        content += ' ';
        // `y` counts down from the top of the page and PDF counts up from the bottom: 72 on a page
        // 792 high becomes 720.
        append_number(content, size.height - y, 2);
        content += " Tm(";
        // Each character is at most two bytes, each at most two when escaped.
        std::size_t at = content.size();
        content.resize(at + 4 * text.size());
        // Stays valid through the loop because looking up a code does not touch `content`. The
        // unused room is cut off afterwards.
        char* p = content.data() + at;
        for (char32_t c : text) {
            uint32_t code = f.code(c);
            if (code >= first_two_byte_code) {
                // The high byte goes first, as the code space demands: 0x8001 is written as the
                // bytes 80 and 01.
                p = append_string_byte(p, char(code >> 8));
                code &= 0xFF;
            }
            p = append_string_byte(p, char(code));
        }
        content.resize(std::size_t(p - content.data()));
        content += ")Tj\n";
    }

    static char* append_string_byte(char* p, char b) {
        // Any of these can be a code or the low byte of one. A bare parenthesis or backslash would
        // alter the string, and a reader takes a bare carriage return for a line feed, which is
        // another code.
        if (b == '(' || b == ')' || b == '\\') {
            *p++ = '\\';
        } else if (b == '\r') {
            *p++ = '\\';
            b = 'r';
        }
        *p++ = b;
        return p;
    }

    void write_header() {
        // The comment with four bytes above 127 marks the file as binary for programs that would
        // otherwise treat it as text.
        out += "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
        write_dictionary_object(catalog_object, "<< /Type /Catalog /Pages 2 0 R >>");
        write_dictionary_object(info_object, "<< /Producer (TAVREL) >>");
        write_stream(encoding_object, encoding_cmap, encoding_dictionary);
    }

    // A six-letter tag that names this subset, from the glyphs it holds.
    static std::string subset_tag(const FontFace& f, int which) {
        // Hashes the glyph list, starting differently for each face, and turns the result into
        // letters: remainder 0 gives A, 25 gives Z. The same glyphs under the same codes give the
        // same tag. The multiplication is meant to wrap at 64 bits.
        uint64_t hash = 1469598103934665603ULL + uint64_t(which);
        for (uint32_t g : f.glyph_of_code) hash = (hash ^ g) * 1099511628211ULL;
        std::string tag;
        for (int i = 0; i < 6; ++i) {
            tag += char('A' + hash % 26);
            hash /= 26;
        }
        return tag + '+';
    }

    // The face's used glyphs, their numbers kept, as the font file to embed.
    [[nodiscard]] bool write_font_file(FontFace& f, uint32_t number) {
        hb_subset_input_t* input = lib.subset_input_create();
        if (!input) return false;
        hb_set_t* glyphs = lib.subset_glyph_set(input);
        // Glyph 0 is in the list through notdef_code, and repeated numbers do no harm in a set.
        for (uint32_t g : f.glyph_of_code) lib.set_add(glyphs, g);
        // The glyph map holds the original glyph numbers, so subsetting must not renumber them.
        lib.subset_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
        hb_face_t* subset = lib.subset(f.face, input);
        // The glyph set belongs to the input and goes with it.
        lib.subset_input_destroy(input);
        if (!subset) return false;
        hb_blob_t* blob = lib.face_blob(subset);
        unsigned length = 0;
        const char* data = lib.blob_data(blob, &length);
        // Written before the blob is destroyed, because `data` points into it.
        write_stream(number, {data, length});
        lib.blob_destroy(blob);
        lib.face_destroy(subset);
        return length > 0;
    }

    void write_to_unicode(const FontFace& f, uint32_t number) {
        std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> "
                           "def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                           "2 begincodespacerange\n<00> <7F>\n<8000> <FFFF>\nendcodespacerange\n";
        std::vector<uint32_t> mapped;
        // Skips code 0 and the codes never given, which have no character.
        for (uint32_t code = 0; code < f.character_of_code.size(); ++code)
            if (f.character_of_code[code]) mapped.push_back(code);
        // A character map allows at most 100 entries in one block: 250 codes make blocks of 100,
        // 100 and 50.
        for (std::size_t from = 0; from < mapped.size(); from += 100) {
            std::size_t to = std::min(mapped.size(), from + 100);
            append_number(cmap, uint64_t(to - from));
            cmap += " beginbfchar\n";
            for (std::size_t k = from; k < to; ++k) {
                uint32_t code = mapped[k];
                cmap += '<';
                // The number of digits must match the code's length in the code space: 0x41 is
                // written <41>, but 0x8001 is written <8001>.
                if (code < first_two_byte_code)
                    for (int shift = 4; shift >= 0; shift -= 4)
                        cmap += "0123456789ABCDEF"[(code >> shift) & 15];
                else
                    append_hex4(cmap, code);
                cmap += "> <";
                append_utf16_hex(cmap, f.character_of_code[code]);
                cmap += ">\n";
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        write_stream(number, cmap);
    }

    // The bounding box of the used glyphs, in PDF glyph space.
    [[nodiscard]] std::string bounding_box(const FontFace& f) const {
        // Starts from the baseline and one character's width, so the box has a width even when no
        // glyph reports its extents.
        double left = 0, bottom = 0, right = f.advance, top = 0;
        for (uint32_t g : f.glyph_of_code) {
            hb_glyph_extents_t e{};
            if (!lib.glyph_extents(f.font, g, &e)) continue;
            left = std::min(left, e.x_bearing * f.units_to_pdf);
            right = std::max(right, (e.x_bearing + e.width) * f.units_to_pdf);
            top = std::max(top, e.y_bearing * f.units_to_pdf);
            // HarfBuzz measures height downwards from the top, as a negative number: a top of 1400
            // and a height of -1500 put the bottom at -100.
            bottom = std::min(bottom, (e.y_bearing + e.height) * f.units_to_pdf);
        }
        std::string box = "[";
        for (double v : {left, bottom, right, top}) {
            append_number(box, std::floor(v), 0);
            box += ' ';
        }
        // Turns the blank after the last number into the closing bracket.
        box.back() = ']';
        return box;
    }

    // The glyph of each code, two bytes a code, as the font's CID to glyph map.
    void write_glyph_map(const FontFace& f, uint32_t number) {
        std::string map;
        map.reserve(2 * f.glyph_of_code.size());
        // Since a code is also its CID, the entry for code n must stand at byte 2n, high byte
        // first; gaps therefore have to be written as well.
        for (uint32_t g : f.glyph_of_code) {
            map += char(g >> 8);
            map += char(g & 0xFF);
        }
        write_stream(number, map);
    }

    [[nodiscard]] bool write_font(int which) {
        FontFace& f = faces[std::size_t(which)];
        // Reserved together, because the dictionaries below name objects that are written after
        // them.
        uint32_t descendant = new_object(), descriptor = new_object(), file = new_object(),
                 to_unicode = new_object(), glyph_map = new_object();
        // The font, its descendant and its descriptor must all carry this same name.
        std::string name = subset_tag(f, which) + f.postscript_name();

        begin_object(first_font_object + uint32_t(which));
        out += "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding ";
        reference(encoding_object);
        out += " /DescendantFonts [";
        reference(descendant);
        out += "] /ToUnicode ";
        reference(to_unicode);
        out += " >>\n";
        end_object();

        begin_object(descendant);
        out += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
               " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
               " /FontDescriptor ";
        reference(descriptor);
        out += " /DW ";
        // The default width serves every glyph, so no list of widths is written.
        append_number(out, uint64_t(f.advance));
        out += " /CIDToGIDMap ";
        reference(glyph_map);
        out += " >>\n";
        end_object();

        hb_font_extents_t extents{};
        // No scale was set on the font, so these metrics are in the face's own units and need
        // units_to_pdf.
        lib.h_extents(f.font, &extents);
        hb_position_t cap_height = extents.ascender;
        if (!lib.metrics_position(f.font, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap_height))
            cap_height = extents.ascender;
        begin_object(descriptor);
        // Flags 5 is 1 for fixed pitch plus 4 for symbolic.
        out += "<< /Type /FontDescriptor /FontName /" + name + " /Flags 5 /FontBBox " +
               bounding_box(f) + " /ItalicAngle 0 /Ascent ";
        append_number(out, std::round(extents.ascender * f.units_to_pdf), 0);
        out += " /Descent ";
        append_number(out, std::round(extents.descender * f.units_to_pdf), 0);
        out += " /CapHeight ";
        append_number(out, std::round(cap_height * f.units_to_pdf), 0);
        out += which == 1 ? " /StemV 120 /FontFile2 " : " /StemV 80 /FontFile2 ";
        reference(file);
        out += " >>\n";
        end_object();

        write_to_unicode(f, to_unicode);
        write_glyph_map(f, glyph_map);
        return write_font_file(f, file);
    }

    void write_trailer() {
        std::string resources = "<< /ProcSet [/PDF /Text] /Font <<";
        // Names only faces that were drawn with, since the others have no font object to refer to.
        for (int which = 0; which < 2; ++which)
            if (faces[std::size_t(which)].used) {
                resources += which == 0 ? " /F1 " : " /F2 ";
                append_number(resources, uint64_t(first_font_object + uint32_t(which)));
                resources += " 0 R";
            }
        write_dictionary_object(resources_object, resources + " >> >>");

        begin_object(pages_object);
        out += "<< /Type /Pages /Count ";
        append_number(out, uint64_t(page_objects.size()));
        out += " /Kids [";
        for (std::size_t i = 0; i < page_objects.size(); ++i) {
            if (i % 16 == 0) out += '\n';
            reference(page_objects[i]);
            out += ' ';
            // Sending inside the object is fine, as its offset was recorded at its start, and a
            // long page list does not pile up in memory.
            send(false);
        }
        out += "] >>\n";
        end_object();

        // Taken before the table's first byte is appended, because startxref must give exactly
        // this position.
        uint64_t xref = offset + out.size();
        out += "xref\n0 ";
        append_number(out, uint64_t(object_offsets.size()));
        out += "\n0000000000 65535 f \n";
        for (std::size_t i = 1; i < object_offsets.size(); ++i) {
            // An entry must be exactly 20 bytes long: 10 digits, a blank, 5 digits, a blank, the
            // letter, a blank and the line end.
            char entry[24];
            uint64_t at = object_offsets[i];
            // An object never written (a face no page used) is a free entry.
            std::snprintf(entry, sizeof entry, "%010llu %05d %c \n",
                          static_cast<unsigned long long>(at), at ? 0 : 65535, at ? 'n' : 'f');
            out += entry;
            send(false);
        }
        out += "trailer\n<< /Size ";
        append_number(out, uint64_t(object_offsets.size()));
        out += " /Root 1 0 R /Info 4 0 R >>\nstartxref\n";
        append_number(out, xref);
        out += "\n%%EOF\n";
        // Sends what is left, however little.
        send(true);
    }

    [[nodiscard]] bool load_faces() {
        for (std::size_t i = 0; i < 2; ++i)
            if (!faces[i].load(PdfFace(i))) return false;
        return true;
    }
};

// Both are defined here, where Impl is complete, because destroying the pointer to it needs the
// full type.
PdfSurface::PdfSurface() = default;
PdfSurface::~PdfSurface() = default;

PdfStatus PdfSurface::open(PdfPageSize size, PdfSink sink) {
    // Drops an earlier document first, finished or not, so a failed open leaves no document at
    // all.
    impl.reset();
    if (!libraries_loaded()) return PdfStatus::library_missing;
    impl = std::make_unique<Impl>();
    if (!impl->load_faces()) {
        impl.reset();
        return PdfStatus::font_missing;
    }
    impl->compressor = lib.alloc_compressor(deflate_level);
    if (!impl->compressor || !impl->deflater.start(deflate_level)) {
        impl.reset();
        return PdfStatus::failed;
    }
    impl->sink = std::move(sink);
    impl->size = size;
    impl->state = PdfStatus::ok;
    // The state must be ok by now, or send() would discard the header. It is far smaller than a
    // chunk, so it waits in the buffer and the sink is not called yet.
    impl->write_header();
    PdfStatus s = impl->state;
    if (s != PdfStatus::ok) impl.reset();
    return s;
}

void PdfSurface::draw_run(PdfFace face, double advance, double height, double x, double y,
                          std::span<const char32_t> text) {
    // After an error, drawing quietly does nothing; the caller learns of it from status() or
    // finish().
    if (!impl || impl->state != PdfStatus::ok || text.empty()) return;
    impl->draw(face, advance, height, x, y, text);
}

void PdfSurface::end_page() {
    if (!impl || impl->state != PdfStatus::ok) return;
    impl->hand_in_page();
}

PdfStatus PdfSurface::finish() {
    if (!impl) return PdfStatus::failed;
    // A second call only returns the result of the first.
    if (!impl->finished) {
        impl->finished = true;
        if (impl->state == PdfStatus::ok) {
            // Text drawn after the last end_page() becomes a page of its own, and a document
            // without pages gets one blank page.
            if (!impl->content.empty() || impl->page_objects.empty()) impl->hand_in_page();
            impl->write_deflated_pages(true);
            // The fonts can be written now that no further character will be given a code. An
            // earlier write error is kept and not replaced by the general failure.
            for (int which = 0; which < 2; ++which)
                if (impl->faces[std::size_t(which)].used && !impl->write_font(which) &&
                    impl->state == PdfStatus::ok)
                    impl->state = PdfStatus::failed;
            if (impl->state == PdfStatus::ok) impl->write_trailer();
        }
    }
    return impl->state;
}

PdfStatus PdfSurface::status() const {
    return impl ? impl->state : PdfStatus::failed;
}

const char* PdfSurface::font_file() const {
    // The pointer is into the first face's own string, so it is good only until the next open() or
    // the end of this surface.
    return impl ? impl->faces[0].file.c_str() : "";
}

bool locale_paper_size(PdfPageSize& size) {
    // Uses a locale object of its own, so the program's current locale is not changed. On failure
    // `size` keeps its old value.
    locale_t locale = newlocale(LC_PAPER_MASK, "", locale_t(0));
    if (locale == locale_t(0)) return false;
    // For these items glibc returns the number itself in place of a pointer, so the value is
    // converted and never followed.
    auto width_mm = int(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, locale)));
    auto height_mm = int(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, locale)));
    freelocale(locale);
    if (width_mm <= 0 || height_mm <= 0) return false;
    // Locales give whole millimetres. Letter paper as 216 by 279 would convert to 612.28 by 790.87
    // points, not 612 by 792, hence the exact cases below.
    constexpr double points_per_mm = 72.0 / 25.4;
    // The two common papers exactly; another paper as the locale gives it.
    if (width_mm == 210 && height_mm == 297)
        size = pdf_a4;
    else if (width_mm == 216 && height_mm == 279)
        size = pdf_letter;
    else
        size = {width_mm * points_per_mm, height_mm * points_per_mm};
    return true;
}
