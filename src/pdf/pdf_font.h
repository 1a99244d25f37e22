// One face of a PDF document's font: found through fontconfig, read through HarfBuzz, and
// the character codes its pages' strings use, given as characters are first drawn; and
// what the document embeds of it (the subset font file, the maps from codes to glyphs and
// to characters).
#pragma once

#include "pdf/pdf_libraries.h"
#include "pdf/pdf_surface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Character codes in the pages' strings. Printable ASCII is its own one-byte code, so a
// page's text stays text in its content stream (and deflates as well as text does); other
// glyphs take the remaining one-byte codes, then two-byte codes from 0x8000. A code is the
// glyph's CID too: one encoding serves every document.
constexpr uint32_t notdef_code = 0;
constexpr uint32_t first_two_byte_code = 0x8000;
constexpr uint32_t code_limit = 0x10000;
inline constexpr std::string_view encoding_cmap =
    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
    "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def\n"
    "/CMapName /TAVREL-Text def\n/CMapType 1 def\n"
    "2 begincodespacerange\n<00> <7F>\n<8000> <FFFF>\nendcodespacerange\n"
    "2 begincidrange\n<00> <7F> 0\n<8000> <FFFF> 32768\nendcidrange\n"
    "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
inline constexpr std::string_view encoding_dictionary =
    " /Type /CMap /CMapName /TAVREL-Text"
    " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";

constexpr bool is_ascii_code(char32_t c) {
    return c >= 0x20 && c < 0x7F;
}

// Unicode to character code of one face: the first few thousand code points directly, the
// rest of the first plane in blocks of 256 made as they are first used (a CJK text's few
// thousand characters in a few blocks), the other planes by a hash.
class CodeMap {
  public:
    static constexpr uint32_t unknown = UINT32_MAX;
    static constexpr char32_t direct_limit = 0x2600;
    static constexpr char32_t block_size = 256;
    static constexpr char32_t plane_size = 0x10000;

    uint32_t find(char32_t c) const {
        if (c < direct_limit) return direct[c];
        if (c < plane_size) {
            const std::vector<uint32_t>& block = blocks[c / block_size];
            return block.empty() ? unknown : block[c % block_size];
        }
        auto it = others.find(c);
        return it == others.end() ? unknown : it->second;
    }
    void store(char32_t c, uint32_t code) {
        if (c < direct_limit) {
            direct[c] = code;
        } else if (c < plane_size) {
            std::vector<uint32_t>& block = blocks[c / block_size];
            if (block.empty()) block.assign(block_size, unknown);
            block[c % block_size] = code;
        } else {
            others[c] = code;
        }
    }

  private:
    std::vector<uint32_t> direct = std::vector<uint32_t>(direct_limit, unknown);
    std::vector<std::vector<uint32_t>> blocks =
        std::vector<std::vector<uint32_t>>(plane_size / block_size);
    std::unordered_map<char32_t, uint32_t> others;
};

// One face of the document: the HarfBuzz face, its metrics in PDF glyph space (1000 a
// unit of the font's size), and the codes given so far: the glyph and the first
// character of each (for the text a reader copies).
struct PdfFont {
    FcPattern* pattern = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    std::string file;
    double units_to_pdf = 1;
    int advance = 600; // every glyph's width in a monospaced face (M's in another)
    CodeMap codes;
    std::vector<uint32_t> code_of_glyph; // CodeMap::unknown for a glyph not used
    std::vector<uint32_t> glyph_of_code; // up to the highest code given
    std::vector<char32_t> character_of_code;
    std::vector<uint16_t> width_of_code; // the glyph's advance, PDF glyph space
    uint32_t stand_in_glyph = 0;         // drawn for a character no face has
    uint32_t next_one_byte = 1;          // the next free one-byte code to try
    uint32_t next_two_byte = first_two_byte_code;
    bool used = false;

    PdfFont() = default;
    PdfFont(const PdfFont&) = delete;
    PdfFont& operator=(const PdfFont&) = delete;
    ~PdfFont();

    // Finds and reads the face; false when there is no usable one.
    [[nodiscard]] bool load(PdfFace which);
    // Reads the face fontconfig found (taking a reference to the pattern); false when its
    // outlines cannot be embedded.
    [[nodiscard]] bool load_found(FcPattern* found);
    [[nodiscard]] bool has_glyph(char32_t c) const;
    // The code of the character c, given now if it has none yet.
    uint32_t code(char32_t c) {
        uint32_t found = codes.find(c);
        return found != CodeMap::unknown ? found : new_code(c);
    }
    [[nodiscard]] std::string postscript_name() const;

  private:
    uint32_t new_code(char32_t c);
    uint32_t free_code(char32_t c);
    void give(uint32_t code, uint32_t glyph, char32_t c);
    [[nodiscard]] bool load_pattern();
    [[nodiscard]] bool outlines_are_truetype() const;
};

struct PdfFontMetrics {
    double ascent = 0; // PDF glyph space
    double descent = 0;
    double cap_height = 0;
};

// A six-letter tag that names this subset, from the glyphs it holds.
std::string subset_tag(const PdfFont& f, int which);
// The face's used glyphs, their numbers kept, as the font file to embed.
[[nodiscard]] bool subset_font_file(const PdfFont& f, std::string& file);
// Codes to characters, as a ToUnicode CMap.
std::string to_unicode_cmap(const PdfFont& f);
// The glyph of each code, two bytes a code, as the font's CID to glyph map.
std::string glyph_map(const PdfFont& f);
// The bounding box of the used glyphs, in PDF glyph space, as a PDF array.
std::string bounding_box(const PdfFont& f);
PdfFontMetrics font_metrics(const PdfFont& f);

// The installed faces other than the monospaced one that draw what it lacks, found as
// characters need them: fontconfig's order of the faces for a monospaced text (sorted
// once a weight), the first that has the character and can be embedded (TrueType
// outlines); at most `limit` faces.
class FallbackFaces {
  public:
    explicit FallbackFaces(std::size_t most) : limit(most) {}
    FallbackFaces(const FallbackFaces&) = delete;
    FallbackFaces& operator=(const FallbackFaces&) = delete;
    ~FallbackFaces();

    // The index of the face that has c, or -1 when no installed face has it.
    int find(char32_t c, PdfFace weight);
    [[nodiscard]] std::size_t size() const { return faces.size(); }
    PdfFont& operator[](std::size_t i) { return *faces[i]; }

  private:
    std::size_t limit;
    std::vector<std::unique_ptr<PdfFont>> faces;
    std::array<FcFontSet*, 2> sorted{}; // every installed face, nearest first, a weight
    [[nodiscard]] FcFontSet* sorted_faces(PdfFace weight);
};
