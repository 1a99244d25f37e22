/*
 * Chooses fonts through fontconfig, gives the characters drawn with them codes, and builds the
 * pieces a PDF needs to embed them. A font must load before characters are looked up; new_code
 * then fills the tables that link codes, glyphs, characters and widths. The subset, the maps and
 * the bounding box are read from these tables, so they must be made after the last new code.
 * FallbackFaces finds further faces for single characters and keeps them loaded.
 */
#include "pdf/pdf_font.h"

#include "pdf/pdf_syntax.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// The characters a face must have: letters, the box drawing and the shades and blocks.
constexpr char32_t required_characters[] = {U'A',      U'a',      U'0',     U'\u2500',
                                            U'\u2554', U'\u2591', U'\u2588'};

// A monospaced TrueType face with the required characters, or nullptr.
FcPattern* match_face(PdfFace face) {
    FcPattern* pattern = pdf_lib.fc_pattern_create();
    FcCharSet* wanted = pdf_lib.fc_charset_create();
    for (char32_t c : required_characters) pdf_lib.fc_charset_add_char(wanted, FcChar32(c));
    pdf_lib.fc_pattern_add_string(pattern, FC_FAMILY,
                                  reinterpret_cast<const FcChar8*>("monospace"));
    pdf_lib.fc_pattern_add_integer(pattern, FC_SPACING, FC_MONO);
    pdf_lib.fc_pattern_add_integer(pattern, FC_WEIGHT,
                                   face == PdfFace::bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    pdf_lib.fc_pattern_add_integer(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // TrueType outlines: the font file is embedded as it is, subset.
    pdf_lib.fc_pattern_add_string(pattern, FC_FONTFORMAT,
                                  reinterpret_cast<const FcChar8*>("TrueType"));
    pdf_lib.fc_pattern_add_charset(pattern, FC_CHARSET, wanted);
    pdf_lib.fc_charset_destroy(wanted);
    // Fontconfig expects both substitutions before a match: the configuration's rules first, then
    // defaults for what is still unset.
    pdf_lib.fc_config_substitute(nullptr, pattern, FcMatchPattern);
    pdf_lib.fc_default_substitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = pdf_lib.fc_font_match(nullptr, pattern, &result);
    pdf_lib.fc_pattern_destroy(pattern);
    if (!match) return nullptr;
    FcCharSet* has = nullptr;
    int spacing = 0;
    // A match is only the closest font, not one that meets every wish, so spacing and characters
    // are checked again. The charset belongs to match and is valid only while that lives.
    bool usable = pdf_lib.fc_pattern_get_charset(match, FC_CHARSET, 0, &has) == FcResultMatch &&
                  pdf_lib.fc_pattern_get_integer(match, FC_SPACING, 0, &spacing) == FcResultMatch &&
                  spacing == FC_MONO;
    for (char32_t c : required_characters)
        usable = usable && pdf_lib.fc_charset_has_char(has, FcChar32(c));
    if (!usable) {
        pdf_lib.fc_pattern_destroy(match);
        return nullptr;
    }
    return match;
}

// Whether the face fontconfig describes has TrueType outlines, which are embedded as
// they are.
bool is_truetype(FcPattern* face) {
    FcChar8* format = nullptr;
    return pdf_lib.fc_pattern_get_string(face, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
           std::string_view(reinterpret_cast<const char*>(format)) == "TrueType";
}

bool same_file(const PdfFont& f, FcPattern* face) {
    FcChar8* path = nullptr;
    int index = 0;
    int loaded_index = 0;
    // One file can hold several faces, so the path alone does not tell them apart; the index must
    // agree too.
    if (pdf_lib.fc_pattern_get_string(face, FC_FILE, 0, &path) != FcResultMatch) return false;
    pdf_lib.fc_pattern_get_integer(face, FC_INDEX, 0, &index);
    pdf_lib.fc_pattern_get_integer(f.pattern, FC_INDEX, 0, &loaded_index);
    return f.file == reinterpret_cast<const char*>(path) && index == loaded_index;
}

} // namespace

FallbackFaces::~FallbackFaces() {
    for (FcFontSet* set : sorted)
        if (set) pdf_lib.fc_font_set_destroy(set);
}

FcFontSet* FallbackFaces::sorted_faces(PdfFace weight) {
    // A reference into the cache, so the sort runs once per weight. A failed sort leaves it null
    // and is tried again next time.
    FcFontSet*& set = sorted[std::size_t(weight)];
    if (set) return set;
    FcPattern* pattern = pdf_lib.fc_pattern_create();
    pdf_lib.fc_pattern_add_string(pattern, FC_FAMILY,
                                  reinterpret_cast<const FcChar8*>("monospace"));
    pdf_lib.fc_pattern_add_integer(pattern, FC_WEIGHT,
                                   weight == PdfFace::bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    pdf_lib.fc_pattern_add_integer(pattern, FC_SLANT, FC_SLANT_ROMAN);
    pdf_lib.fc_config_substitute(nullptr, pattern, FcMatchPattern);
    pdf_lib.fc_default_substitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse keeps faces whose characters earlier ones cover. Trimming could drop a TrueType face
    // behind one of another format, which find passes over.
    set = pdf_lib.fc_font_sort(nullptr, pattern, FcFalse, nullptr, &result);
    pdf_lib.fc_pattern_destroy(pattern);
    return set;
}

// Returns an index into faces, or -1 when no face serves. Loaded faces are tried first whatever
// their weight; the weight only orders the search for a new one. At the limit no more are loaded.
int FallbackFaces::find(char32_t c, PdfFace weight) {
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (faces[i]->has_glyph(c)) return int(i);
    FcFontSet* set = faces.size() < limit ? sorted_faces(weight) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* face = set->fonts[i];
        FcCharSet* has = nullptr;
        if (pdf_lib.fc_pattern_get_charset(face, FC_CHARSET, 0, &has) != FcResultMatch ||
            !pdf_lib.fc_charset_has_char(has, FcChar32(c)) || !is_truetype(face))
            continue;
        bool loaded = false;
        // A loaded face that turns up here has already failed has_glyph above, so loading it again
        // would gain nothing.
        for (const auto& f : faces) loaded = loaded || same_file(*f, face);
        if (loaded) continue;
        auto f = std::make_unique<PdfFont>();
        // On failure the pointer's destructor releases whatever was loaded so far.
        if (!f->load_found(face) || !f->has_glyph(c)) continue;
        faces.push_back(std::move(f));
        return int(faces.size() - 1);
    }
    return -1;
}

// Each handle is tested because loading may have stopped halfway; they go in the reverse order of
// their making.
PdfFont::~PdfFont() {
    if (font) pdf_lib.font_destroy(font);
    if (face) pdf_lib.face_destroy(face);
    if (blob) pdf_lib.blob_destroy(blob);
    if (pattern) pdf_lib.fc_pattern_destroy(pattern);
}

bool PdfFont::load(PdfFace which) {
    pattern = match_face(which);
    return pattern && load_pattern();
}

bool PdfFont::load_found(FcPattern* found) {
    // The font set keeps its own reference; this one is for the destructor, which gives up one in
    // either way of loading.
    pdf_lib.fc_pattern_reference(found);
    pattern = found;
    return load_pattern();
}

bool PdfFont::has_glyph(char32_t c) const {
    hb_codepoint_t glyph = 0;
    // The glyph must also fit code_of_glyph, which give indexes without a check.
    return pdf_lib.nominal_glyph(font, hb_codepoint_t(c), &glyph) && glyph < code_of_glyph.size();
}

bool PdfFont::load_pattern() {
    FcChar8* path = nullptr;
    int index = 0;
    if (pdf_lib.fc_pattern_get_string(pattern, FC_FILE, 0, &path) != FcResultMatch) return false;
    pdf_lib.fc_pattern_get_integer(pattern, FC_INDEX, 0, &index);
    file = reinterpret_cast<const char*>(path);
    blob = pdf_lib.blob_from_file(file.c_str());
    if (!blob) return false;
    face = pdf_lib.face_create(blob, unsigned(index));
    font = pdf_lib.font_create(face);
    unsigned upem = pdf_lib.face_upem(face);
    unsigned count = pdf_lib.face_glyph_count(face);
    // Fontconfig was only asked for TrueType, so the file itself is checked. The units must be
    // nonzero for the division below, and glyph 0 must exist for the notdef code.
    if (upem == 0 || count == 0 || !outlines_are_truetype()) return false;
    // PDF glyph widths count 1000 units to the em: with 2048 font units, an advance of 1229
    // becomes 600.
    units_to_pdf = 1000.0 / upem;
    code_of_glyph.assign(count, CodeMap::unknown);
    hb_codepoint_t m = 0;
    if (!pdf_lib.nominal_glyph(font, 'M', &m)) m = 0;
    // In a monospaced face one letter's advance stands for all; without an M it is taken from
    // glyph 0.
    advance = int(std::lround(pdf_lib.glyph_advance(font, m) * units_to_pdf));
    hb_codepoint_t replacement = 0;
    if (pdf_lib.nominal_glyph(font, 0xFFFD, &replacement) && replacement < count)
        stand_in_glyph = replacement;
    // Puts glyph 0 in the tables, and so in the subset. Character 0 keeps the code out of the text
    // map.
    give(notdef_code, 0, 0);
    return advance > 0;
}

// Ties a code to a glyph in both directions. The glyph must be below code_of_glyph.size(). Codes
// skipped when the tables grow read as glyph 0 and character 0.
void PdfFont::give(uint32_t code, uint32_t glyph, char32_t c) {
    if (glyph_of_code.size() <= code) {
        glyph_of_code.resize(code + 1, 0);
        character_of_code.resize(code + 1, 0);
    }
    if (width_of_code.size() <= code) width_of_code.resize(code + 1, 0);
    glyph_of_code[code] = glyph;
    character_of_code[code] = c;
    // Clamped before narrowing, so a negative or huge advance cannot wrap round in 16 bits.
    width_of_code[code] = uint16_t(
        std::clamp(std::lround(pdf_lib.glyph_advance(font, glyph) * units_to_pdf), 0L, 65535L));
    code_of_glyph[glyph] = code;
}

// A code no glyph has yet for the character c, or notdef_code when all are taken.
uint32_t PdfFont::free_code(char32_t c) {
    // ASCII characters are their own codes, and the loop below steps over those codes, so no other
    // character is given one.
    if (is_ascii_code(c)) return c;
    while (next_one_byte < 0x80 && is_ascii_code(next_one_byte)) ++next_one_byte;
    // One-byte codes are used up before the two-byte ones, which take twice the room in the page
    // text.
    if (next_one_byte < 0x80) return next_one_byte++;
    if (next_two_byte < code_limit) return next_two_byte++;
    return notdef_code;
}

uint32_t PdfFont::new_code(char32_t c) {
    // Finds or makes the code for a character and stores it in codes. Characters that share a
    // glyph share the code of the first one, whose character is what the text map then holds.
    used = true;
    hb_codepoint_t glyph = 0;
    if (!pdf_lib.nominal_glyph(font, hb_codepoint_t(c), &glyph) || glyph >= code_of_glyph.size()) {
        // No face has it: the stand-in is drawn under a code of its own, which keeps the
        // character for the text a reader copies.
        uint32_t code = free_code(c);
        if (code != notdef_code) {
            // give would record this code as the glyph's own, and a later character that really
            // has the glyph would get the code of an unrelated one. The former entry is therefore
            // put back.
            uint32_t kept = code_of_glyph[stand_in_glyph];
            give(code, stand_in_glyph, c);
            code_of_glyph[stand_in_glyph] = kept;
        }
        codes.store(c, code);
        return code;
    }
    uint32_t found = code_of_glyph[glyph];
    if (found == CodeMap::unknown) {
        found = free_code(c);
        // With the codes used up nothing is recorded for the glyph, and the character is stored as
        // notdef.
        if (found != notdef_code) give(found, glyph, c);
    }
    codes.store(c, found);
    return found;
}

bool PdfFont::outlines_are_truetype() const {
    // A font without this table, such as one with CFF outlines, yields an empty blob and so length
    // 0. The blob is a reference of our own and must be released.
    hb_blob_t* glyf = pdf_lib.face_table(face, HB_TAG('g', 'l', 'y', 'f'));
    unsigned length = 0;
    pdf_lib.blob_data(glyf, &length);
    pdf_lib.blob_destroy(glyf);
    return length > 0;
}

// The face's PostScript name, as a PDF name may hold it.
std::string PdfFont::postscript_name() const {
    char name[128] = {};
    unsigned size = sizeof name;
    // size goes in as the buffer's capacity; the text comes back zero-terminated, cut if it is too
    // long.
    pdf_lib.name_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
    std::string s;
    for (const char* p = name; *p; ++p)
        if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') ||
            *p == '-')
            s += *p;
    // Letters, digits and hyphens need no escaping in a PDF name: "Sans Mono_1" becomes
    // "SansMono1". A name with none of them gets a fixed one.
    return s.empty() ? "Monospace" : s;
}

// PDF marks a subset font by six capitals and a plus before its name. The tag depends on the
// glyphs in code order and on which, so fonts with equal glyphs can still differ.
std::string subset_tag(const PdfFont& f, int which) {
    uint64_t hash = 1469598103934665603ULL + uint64_t(which);
    for (uint32_t g : f.glyph_of_code) hash = (hash ^ g) * 1099511628211ULL;
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        // Takes base-26 digits, lowest first: a hash of 27 would give "BBAAAA+".
        tag += char('A' + hash % 26);
        hash /= 26;
    }
    return tag + '+';
}

bool subset_font_file(const PdfFont& f, std::string& file) {
    hb_subset_input_t* input = pdf_lib.subset_input_create();
    if (!input) return false;
    hb_set_t* glyphs = pdf_lib.subset_glyph_set(input);
    for (uint32_t g : f.glyph_of_code) pdf_lib.set_add(glyphs, g);
    // Glyphs keep their numbers in the subset; otherwise glyph_of_code and the map made from it
    // would point at the wrong outlines.
    pdf_lib.subset_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    hb_face_t* subset = pdf_lib.subset(f.face, input);
    pdf_lib.subset_input_destroy(input);
    if (!subset) return false;
    hb_blob_t* blob = pdf_lib.face_blob(subset);
    unsigned length = 0;
    const char* data = pdf_lib.blob_data(blob, &length);
    // The bytes belong to the blob, so they are copied before it is released.
    file.assign(data, length);
    pdf_lib.blob_destroy(blob);
    pdf_lib.face_destroy(subset);
    return length > 0;
}

std::string to_unicode_cmap(const PdfFont& f) {
    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> "
                       "def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "2 begincodespacerange\n<00> <7F>\n<8000> <FFFF>\nendcodespacerange\n";
    // Codes with character 0, the gaps and notdef, have no text and are left out.
    std::vector<uint32_t> mapped;
    for (uint32_t code = 0; code < f.character_of_code.size(); ++code)
        if (f.character_of_code[code]) mapped.push_back(code);
    // A bfchar section may hold at most 100 entries, so 250 codes make sections of 100, 100 and
    // 50.
    for (std::size_t from = 0; from < mapped.size(); from += 100) {
        std::size_t to = std::min(mapped.size(), from + 100);
        append_number(cmap, uint64_t(to - from));
        cmap += " beginbfchar\n";
        for (std::size_t k = from; k < to; ++k) {
            uint32_t code = mapped[k];
            cmap += '<';
            // The number of digits must fit the codespace ranges above: code 0x41 is written as
            // 41, a two-byte code with four digits.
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
    return cmap;
}

std::string glyph_map(const PdfFont& f) {
    std::string map;
    map.reserve(2 * f.glyph_of_code.size());
    // Two bytes per code, high byte first, as a CIDToGIDMap stream has them: the glyph of code 65
    // stands at bytes 130 and 131.
    for (uint32_t g : f.glyph_of_code) {
        map += char(g >> 8);
        map += char(g & 0xFF);
    }
    return map;
}

std::string bounding_box(const PdfFont& f) {
    // Starting from the origin and the advance keeps the normal character cell inside the box even
    // when the glyphs are smaller.
    double left = 0, bottom = 0, right = f.advance, top = 0;
    for (uint32_t g : f.glyph_of_code) {
        hb_glyph_extents_t e{};
        if (!pdf_lib.glyph_extents(f.font, g, &e)) continue;
        left = std::min(left, e.x_bearing * f.units_to_pdf);
        right = std::max(right, (e.x_bearing + e.width) * f.units_to_pdf);
        top = std::max(top, e.y_bearing * f.units_to_pdf);
        // HarfBuzz measures from the top edge, with a height that is negative downwards: at 2000
        // units per em, a bearing of 1500 and a height of -1900 give a top of 750 and a bottom of
        // -200.
        bottom = std::min(bottom, (e.y_bearing + e.height) * f.units_to_pdf);
    }
    std::string box = "[";
    for (double v : {left, bottom, right, top}) {
        append_number(box, std::floor(v), 0);
        box += ' ';
    }
    // Replaces the blank after the last number.
    box.back() = ']';
    return box;
}

PdfFontMetrics font_metrics(const PdfFont& f) {
    hb_font_extents_t extents{};
    pdf_lib.h_extents(f.font, &extents);
    hb_position_t cap_height = extents.ascender;
    // A font without a cap height of its own uses the ascender.
    if (!pdf_lib.metrics_position(f.font, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap_height))
        cap_height = extents.ascender;
    return {std::round(extents.ascender * f.units_to_pdf),
            std::round(extents.descender * f.units_to_pdf),
            std::round(cap_height * f.units_to_pdf)};
}
