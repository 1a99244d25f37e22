#include "pdf/pdf_surface.h"

#include "pdf/page_deflater.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_libraries.h"
#include "pdf/pdf_syntax.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// The PDF objects are written here: text as character codes in one content stream a
// page, which is what makes a page cheap to write.
namespace {

// Objects known before any page: the catalog, the page tree and the shared resources.
constexpr uint32_t catalog_object = 1;
constexpr uint32_t pages_object = 2;
constexpr uint32_t resources_object = 3;
constexpr uint32_t info_object = 4;
constexpr uint32_t encoding_object = 5;
constexpr uint32_t first_font_object = 6; // one a face: the Type0 font dictionary
constexpr uint32_t first_free_object = 8;

constexpr std::size_t sink_chunk = 64 * 1024;
constexpr std::size_t fallback_limit = 16; // faces found for characters, at most
constexpr int even_widths = 32;            // widths within 1/32 of each other draw evenly
constexpr int deflate_level = 1;
// Pages go to be deflated together, this much content or this many pages at a time, so
// that short pages do not cost a hand-over each.
constexpr std::size_t batch_content = 64 * 1024;
constexpr std::size_t batch_pages = 256;

// Where each object begins, for the cross-reference table. The objects after the fixed ones
// are begun in the order of their numbers, so each is kept as the distance from the one
// before, seven bits a byte: a document of millions of pages keeps a few bytes a page.
class ObjectOffsets {
  public:
    uint32_t count() const { return next; }
    uint32_t allocate() { return next++; }
    void record(uint32_t number, uint64_t offset) {
        if (number < first_free_object) {
            fixed[number] = offset;
            return;
        }
        for (uint64_t growth = offset - last;; growth >>= 7) {
            if (growth < 0x80) {
                distances.push_back(uint8_t(growth));
                break;
            }
            distances.push_back(uint8_t(growth | 0x80));
        }
        last = offset;
    }
    // f(number, offset) for every object from 1 on; 0 for one never written.
    template <typename F> void each(F f) const {
        for (uint32_t n = 1; n < first_free_object; ++n) f(n, fixed[n]);
        uint64_t at = 0;
        uint32_t n = first_free_object;
        for (std::size_t i = 0; i < distances.size(); ++n) {
            uint64_t growth = 0;
            for (int shift = 0;; shift += 7) {
                uint8_t byte = distances[i++];
                growth |= uint64_t(byte & 0x7F) << shift;
                if (byte < 0x80) break;
            }
            at += growth;
            f(n, at);
        }
    }

  private:
    std::array<uint64_t, first_free_object> fixed{};
    std::vector<uint8_t> distances;
    uint64_t last = 0;
    uint32_t next = first_free_object;
};

// A cross-reference entry: ten digits of offset, the generation, in use or free. An object
// never written (a face no page used) is a free entry.
void append_xref_entry(std::string& out, uint64_t offset) {
    std::string_view rest = offset != 0 ? " 00000 n \n" : " 65535 f \n";
    char entry[20];
    for (int i = 9; i >= 0; --i, offset /= 10) entry[i] = char('0' + offset % 10);
    rest.copy(entry + 10, 10);
    out.append(entry, sizeof entry);
}

} // namespace

struct PdfSurface::Impl {
    PdfSink sink;
    PaperSize size;
    std::array<PdfFont, 2> faces;
    FallbackFaces fallbacks{fallback_limit};     // for what the faces lack, as found
    std::array<CodeMap, 2> fallback_sources;     // per face: 0, or 1 + the fallback's index
    libdeflate_compressor* compressor = nullptr; // for the fonts and maps
    PageDeflater deflater;
    std::string out;     // bytes waiting for the sink
    uint64_t offset = 0; // bytes handed to the sink so far
    ObjectOffsets objects;
    // Each page takes two object numbers from first_free_object on, its content stream's
    // and its own, before any other object is made.
    uint32_t page_count = 0; // sheets, each a PDF page
    uint8_t pages_per_sheet = 1;
    uint8_t pages_on_sheet = 0;
    std::string sheet;          // the pages placed on the sheet so far, when it takes more than one
    std::string content;        // the page being drawn
    PagePlacement placed;       // the last page's placement
    std::string placement_text; // and its transformation
    PageBatch filling;          // pages waiting to be handed in
    PageBatch spare;            // a batch written out, whose room the next one takes
    std::vector<uint8_t> packed;
    // The text state of the content stream, so each run says only what changed.
    int current_face = -1;
    double current_size = 0;
    double current_scale = 100;
    double current_spacing = 0; // Tc
    std::u32string title;
    std::string font_resources; // the page tree's font dictionary, as the fonts are written
    PdfStatus state = PdfStatus::failed;
    bool finished = false;

    ~Impl() {
        if (compressor) pdf_lib.free_compressor(compressor);
    }

    void send(bool all) {
        if (state != PdfStatus::ok) {
            out.clear();
            return;
        }
        if (out.empty() || (!all && out.size() < sink_chunk)) return;
        if (!sink({reinterpret_cast<const uint8_t*>(out.data()), out.size()}))
            state = PdfStatus::write_failed;
        offset += out.size();
        out.clear();
    }

    uint32_t new_object() { return objects.allocate(); }

    void begin_object(uint32_t number) {
        objects.record(number, offset + out.size());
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

    // A stream object of these bytes, deflated or not; `extra` goes into its dictionary.
    void write_stream_object(uint32_t number, std::span<const uint8_t> bytes, bool deflated,
                             std::string_view extra = {}) {
        begin_object(number);
        out += deflated ? "<< /Filter /FlateDecode /Length " : "<< /Length ";
        append_number(out, uint64_t(bytes.size()));
        out += extra;
        out += " >>\nstream\n";
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        out += "\nendstream\n";
        end_object();
    }

    void write_stream(uint32_t number, std::string_view data, std::string_view extra = {}) {
        std::size_t length = deflate_into(compressor, data, packed);
        write_stream_object(number, {packed.data(), length}, true, extra);
    }

    // The page drawn so far joins the batch to be deflated, and the next drawing starts a
    // new one.
    // The transformation that places a page, written once for as long as pages keep it.
    std::string_view placing(const PagePlacement& placement) {
        if (placement.scale != placed.scale || placement.left != placed.left ||
            placement.top != placed.top || placement_text.empty()) {
            placed = placement;
            placement_text.clear();
            // The drawing's y grows downwards from its origin; the paper's grows upwards.
            append_number(placement_text, placement.scale, 4);
            placement_text += " 0 0 ";
            append_number(placement_text, placement.scale, 4);
            placement_text += ' ';
            append_number(placement_text, placement.left, 2);
            placement_text += ' ';
            append_number(placement_text, size.height - placement.top, 2);
            placement_text += " cm\n";
        }
        return placement_text;
    }

    void hand_in_page(const PagePlacement& placement) {
        std::string_view prefix;
        if (!content.empty()) {
            content += "ET\n";
            prefix = placing(placement);
        }
        if (pages_per_sheet == 1) {
            hand_in_sheet(content, prefix);
        } else {
            // Each page of the sheet in a state of its own.
            if (!content.empty()) {
                sheet += "q\n";
                sheet += prefix;
                sheet += content;
                sheet += "Q\n";
            }
            if (++pages_on_sheet == pages_per_sheet) end_sheet();
        }
        content.clear();
        current_face = -1;
        current_scale = 100;
        current_spacing = 0;
    }

    // A sheet that holds pages is handed in, even when not all its places are taken.
    void end_sheet() {
        if (pages_on_sheet == 0) return;
        hand_in_sheet(sheet, {});
        sheet.clear();
        pages_on_sheet = 0;
    }

    void hand_in_sheet(std::string_view drawing, std::string_view prefix) {
        uint32_t stream_object = new_object();
        filling.add(stream_object, new_object(), drawing, prefix);
        ++page_count;
        if (filling.content.size() >= batch_content || filling.pages.size() >= batch_pages)
            hand_in_batch();
    }

    void hand_in_batch() {
        if (!filling.pages.empty()) {
            deflater.hand_in(std::move(filling));
            filling = std::move(spare);
            filling.clear();
            spare = PageBatch{};
        }
        write_deflated_pages(false);
    }

    // The pages deflated so far, or every page handed in when `all`.
    void write_deflated_pages(bool all) {
        PageBatch batch;
        while (deflater.take_back(batch, all)) {
            for (std::size_t i = 0; i < batch.pages.size(); ++i) {
                const PageBatch::Page& page = batch.pages[i];
                bool deflated = false;
                std::span<const uint8_t> stream = batch.stream(i, deflated);
                write_stream_object(page.stream_object, stream, deflated);
                begin_object(page.page_object);
                out += "<< /Type /Page /Parent ";
                reference(pages_object);
                out += " /Contents ";
                reference(page.stream_object);
                out += " >>\n";
                end_object();
            }
            spare = std::move(batch);
        }
    }

    PdfFont& font_of(int index) {
        return index < 2 ? faces[std::size_t(index)] : fallbacks[std::size_t(index - 2)];
    }

    // The font that draws c in the face `which`: the face itself (0 or 1), or 2 and more
    // for the fallback faces, which draw what the monospaced face lacks.
    int source_of(int which, char32_t c) {
        if (c < 0x80) return which;
        CodeMap& sources = fallback_sources[std::size_t(which)];
        uint32_t source = sources.find(c);
        if (source == CodeMap::unknown) {
            source = 0;
            if (!faces[std::size_t(which)].has_glyph(c)) {
                int found = fallbacks.find(c, PdfFace(which));
                if (found >= 0) source = uint32_t(found + 1);
            }
            sources.store(c, source);
        }
        return source == 0 ? which : int(source) + 1;
    }

    // A run in pieces by the font that draws them, each piece where its first cell is.
    void draw(PdfFace which, double advance, double height, double x, double y,
              std::span<const char32_t> text, std::span<const uint8_t> cells) {
        auto i = int(which);
        std::size_t from = 0;
        while (from < text.size()) {
            int source = source_of(i, text[from]);
            std::size_t to = from + 1;
            while (to < text.size() && source_of(i, text[to]) == source) ++to;
            if (from == 0 && to == text.size()) {
                draw_in(source, advance, height, x, y, text, cells);
                return;
            }
            std::span<const uint8_t> piece_cells =
                cells.empty() ? cells : cells.subspan(from, to - from);
            draw_in(source, advance, height, x, y, text.subspan(from, to - from), piece_cells);
            for (std::size_t k = from; k < to; ++k) x += advance * (cells.empty() ? 1 : cells[k]);
            from = to;
        }
    }

    void select_font(int index, double height) {
        if (content.empty()) content += "BT\n";
        if (index == current_face && height == current_size) return;
        content += "/F";
        append_number(content, uint64_t(index + 1));
        content += ' ';
        append_number(content, height);
        content += " Tf\n";
        current_face = index;
        current_size = height;
    }

    void set_scale(double scale) {
        if (std::abs(scale - current_scale) <= 1e-6) return;
        append_number(content, scale, 4);
        content += " Tz\n";
        current_scale = scale;
    }

    void move_to(double x, double y) {
        content += "1 0 0 1 ";
        append_number(content, x, 2);
        content += ' ';
        append_number(content, -y, 2);
        content += " Tm";
    }

    void draw_in(int index, double advance, double height, double x, double y,
                 std::span<const char32_t> text, std::span<const uint8_t> cells) {
        if (index >= 2) {
            draw_fallback(font_of(index), index, advance, height, x, y, text, cells);
            return;
        }
        // A piece that begins with a mark draws it over the cell before, as a run does.
        std::vector<uint8_t> own_cells;
        if (!cells.empty() && cells[0] == 0) {
            own_cells.assign(cells.begin(), cells.end());
            own_cells[0] = 1;
            cells = own_cells;
            x -= advance;
        }
        PdfFont& f = faces[std::size_t(index)];
        select_font(index, height);
        set_scale(100 * advance / (f.advance / 1000.0 * height));
        // A run of wide characters alone (a line of CJK text) moves on by two glyphs a
        // character through the character spacing; other runs that hold wide characters
        // or marks place them one by one.
        bool all_wide = !cells.empty() &&
                        std::all_of(cells.begin(), cells.end(), [](uint8_t n) { return n == 2; });
        set_spacing(all_wide ? f.advance / 1000.0 * height : 0);
        move_to(x, y); // last: the string follows the operator without a blank
        if (cells.empty() || all_wide)
            append_string(f, text);
        else
            append_string_array(f, text, cells);
    }

    // Characters of a face that is not monospaced: each glyph at its own width, centred in
    // its cells, all narrowed alike where one is wider than its cells; a mark over the
    // character before it.
    void draw_fallback(PdfFont& f, int index, double advance, double height, double x, double y,
                       std::span<const char32_t> text, std::span<const uint8_t> cells) {
        auto cells_of = [&](std::size_t k) { return cells.empty() ? 1 : cells[k]; };
        double fit = 1;
        for (std::size_t k = 0; k < text.size(); ++k) {
            double width = f.width_of_code[f.code(text[k])] / 1000.0 * height;
            if (cells_of(k) > 0 && width > 0) fit = std::min(fit, cells_of(k) * advance / width);
        }
        select_font(index, height);
        set_scale(100 * fit);
        if (draw_evenly(f, advance, height, fit, x, y, text, cells)) return;
        set_spacing(0);
        move_to(x, y);
        content += '[';
        double pending = 0; // glyph space the pen still has to move on
        char bytes[4];
        for (std::size_t k = 0; k < text.size(); ++k) {
            uint32_t code = f.code(text[k]);
            double width = f.width_of_code[code];
            if (cells_of(k) == 0) {
                // Right after its character, its own advance taken back.
                content += '(';
                content.append(bytes, std::size_t(append_code(bytes, code) - bytes));
                content += ')';
                pending -= width;
                continue;
            }
            double slack = cells_of(k) * advance * 1000 / (height * fit) - width;
            pending += slack / 2;
            if (long move = std::lround(-pending); move != 0) {
                if (move < 0) content += '-';
                append_number(content, uint64_t(std::abs(move)));
            }
            content += '(';
            content.append(bytes, std::size_t(append_code(bytes, code) - bytes));
            content += ')';
            pending = slack / 2;
        }
        content += "]TJ\n";
    }

    // Glyphs of one width in cells of one width (a line of CJK text): one string, the
    // character spacing making up the difference, the first glyph moved in by half of it.
    // Widths a few hundredths apart (a face's ideographs) count as one: a glyph moves by a
    // tenth of a point at most.
    bool draw_evenly(PdfFont& f, double advance, double height, double fit, double x, double y,
                     std::span<const char32_t> text, std::span<const uint8_t> cells) {
        uint8_t n = cells.empty() ? 1 : cells[0];
        int width = f.width_of_code[f.code(text[0])];
        for (std::size_t k = 1; k < text.size(); ++k)
            if ((cells.empty() ? 1 : cells[k]) != n ||
                std::abs(f.width_of_code[f.code(text[k])] - width) > width / even_widths)
                return false;
        if (n == 0) return false;
        double glyph = width / 1000.0 * height;
        set_spacing(n * advance / fit - glyph);
        move_to(x + (n * advance - glyph * fit) / 2, y);
        append_string(f, text);
        return true;
    }

    void set_spacing(double spacing) {
        if (std::abs(spacing - current_spacing) <= 1e-6) return;
        append_number(content, spacing, 4);
        content += " Tc\n";
        current_spacing = spacing;
    }

    // (codes)Tj: one string of the characters' codes.
    void append_string(PdfFont& f, std::span<const char32_t> text) {
        content += '(';
        // Each character is at most two bytes, each at most two when escaped.
        std::size_t at = content.size();
        content.resize(at + 4 * text.size());
        char* p = content.data() + at;
        for (char32_t c : text) p = append_code(p, f.code(c));
        content.resize(std::size_t(p - content.data()));
        content += ")Tj\n";
    }

    // [(codes) -width (codes) width (codes)]TJ: where a wide character ends, the pen moves
    // on by one glyph's width more, and before a combining mark back by one, so the mark is
    // drawn over the character before it and the next character comes where it would have.
    // A character with its marks is one span whose text is theirs, so that a reader copies
    // the word whole instead of taking the mark, drawn a cell back, for a word of its own.
    void append_string_array(PdfFont& f, std::span<const char32_t> text,
                             std::span<const uint8_t> cells) {
        Kerning kerning(f.advance);
        auto carries_marks = [&](std::size_t i) {
            return cells[i] != 0 && i + 1 < text.size() && cells[i + 1] == 0;
        };
        // An array that took nothing since it opened is left out.
        auto close_array = [this] {
            if (content.ends_with("[("))
                content.resize(content.size() - 2);
            else
                content += ")]TJ";
        };
        content += "[(";
        for (std::size_t i = 0; i < text.size();) {
            std::size_t cluster = i;
            while (cluster < text.size() && !carries_marks(cluster)) ++cluster;
            append_codes(f, text, cells, i, cluster, kerning);
            if (cluster == text.size()) break;
            std::size_t after = cluster + 1;
            while (after < text.size() && cells[after] == 0) ++after;
            close_array();
            content += "/Span<</ActualText<FEFF";
            for (std::size_t k = cluster; k < after; ++k) append_utf16_hex(content, text[k]);
            content += ">>>BDC[(";
            append_codes(f, text, cells, cluster, after, kerning);
            content += ")]TJ EMC[(";
            i = after;
        }
        close_array();
        content += '\n';
    }

    // The moves of the pen between the strings of an array: on and back by one glyph.
    struct Kerning {
        std::string on = ")-", back = ")";
        int shift = 0; // glyph widths the pen still has to move on: -1, 0 or 1
        explicit Kerning(int advance) {
            append_number(on, uint64_t(advance));
            append_number(back, uint64_t(advance));
            on += '(';
            back += '(';
        }
    };

    // The codes of text[from, to) inside an array's string, each move before its code.
    void append_codes(PdfFont& f, std::span<const char32_t> text, std::span<const uint8_t> cells,
                      std::size_t from, std::size_t to, Kerning& kerning) {
        std::size_t at = content.size();
        content.resize(at + (to - from) * (4 + kerning.on.size()));
        char* p = content.data() + at;
        for (std::size_t i = from; i < to; ++i) {
            if (cells[i] == 0 && i > 0) --kerning.shift;
            if (kerning.shift != 0) {
                const std::string& move = kerning.shift > 0 ? kerning.on : kerning.back;
                p = std::copy(move.begin(), move.end(), p);
                kerning.shift = 0;
            }
            p = append_code(p, f.code(text[i]));
            if (cells[i] == 2) ++kerning.shift;
        }
        content.resize(std::size_t(p - content.data()));
    }

    // The code as the string's bytes: one byte, or two from first_two_byte_code on.
    static char* append_code(char* p, uint32_t code) {
        if (code >= first_two_byte_code) {
            p = append_string_byte(p, char(code >> 8));
            code &= 0xFF;
        }
        return append_string_byte(p, char(code));
    }

    static char* append_string_byte(char* p, char b) {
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
        out += "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
        write_dictionary_object(catalog_object, "<< /Type /Catalog /Pages 2 0 R >>");
        write_stream(encoding_object, encoding_cmap, encoding_dictionary);
    }

    // The font `which` (0 and 1 the faces, 2 on the fallbacks) as the object `number`.
    [[nodiscard]] bool write_font(int which, uint32_t number) {
        PdfFont& f = font_of(which);
        bool fallback = which >= 2;
        // Numbered in the order they are written.
        uint32_t descendant = new_object(), descriptor = new_object(), to_unicode = new_object(),
                 glyph_map_object = new_object(), file = new_object();
        std::string name = subset_tag(f, which) + f.postscript_name();

        begin_object(number);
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
        if (fallback) {
            // Its glyphs have widths of their own.
            out += " /DW 0 /W [";
            for (uint32_t code = 1; code < f.width_of_code.size(); ++code)
                if (f.character_of_code[code]) {
                    append_number(out, uint64_t(code));
                    out += " [";
                    append_number(out, uint64_t(f.width_of_code[code]));
                    out += "] ";
                }
            out += ']';
        } else {
            out += " /DW ";
            append_number(out, uint64_t(f.advance));
        }
        out += " /CIDToGIDMap ";
        reference(glyph_map_object);
        out += " >>\n";
        end_object();

        PdfFontMetrics metrics = font_metrics(f);
        begin_object(descriptor);
        out += "<< /Type /FontDescriptor /FontName /" + name +
               (fallback ? " /Flags 4 /FontBBox " : " /Flags 5 /FontBBox ") + bounding_box(f) +
               " /ItalicAngle 0 /Ascent ";
        append_number(out, metrics.ascent, 0);
        out += " /Descent ";
        append_number(out, metrics.descent, 0);
        out += " /CapHeight ";
        append_number(out, metrics.cap_height, 0);
        out += which == 1 ? " /StemV 120 /FontFile2 " : " /StemV 80 /FontFile2 ";
        reference(file);
        out += " >>\n";
        end_object();

        write_stream(to_unicode, to_unicode_cmap(f));
        write_stream(glyph_map_object, glyph_map(f));
        std::string font_file;
        if (!subset_font_file(f, font_file)) return false;
        write_stream(file, font_file);
        return true;
    }

    // The document's information, written last: the title is known by then.
    void write_info() {
        std::string info = "<< /Producer (TAVREL)";
        if (!title.empty()) {
            info += " /Title <FEFF";
            for (char32_t c : title) append_utf16_hex(info, c);
            info += '>';
        }
        write_dictionary_object(info_object, info + " >>");
    }

    // Every font a page used, named /F1, /F2 and on in the order of `font_of`: false when
    // one cannot be embedded.
    [[nodiscard]] bool write_fonts() {
        for (int which = 0; which < 2 + int(fallbacks.size()); ++which) {
            if (!font_of(which).used) continue;
            uint32_t number = which < 2 ? first_font_object + uint32_t(which) : new_object();
            if (!write_font(which, number)) return false;
            font_resources += " /F";
            append_number(font_resources, uint64_t(which + 1));
            font_resources += ' ';
            append_number(font_resources, uint64_t(number));
            font_resources += " 0 R";
        }
        return true;
    }

    void write_trailer() {
        write_info();
        std::string resources = "<< /ProcSet [/PDF /Text] /Font <<" + font_resources;
        write_dictionary_object(resources_object, resources + " >> >>");

        // The pages share their paper and resources, which they take from the page tree.
        begin_object(pages_object);
        out += "<< /Type /Pages /Resources ";
        reference(resources_object);
        out += " /MediaBox [0 0 ";
        append_number(out, size.width);
        out += ' ';
        append_number(out, size.height);
        out += "] /Count ";
        append_number(out, uint64_t(page_count));
        out += " /Kids [";
        for (uint32_t i = 0; i < page_count; ++i) {
            if (i % 16 == 0) out += '\n';
            reference(first_free_object + 2 * i + 1);
            out += ' ';
            send(false);
        }
        out += "] >>\n";
        end_object();

        uint64_t xref = offset + out.size();
        out += "xref\n0 ";
        append_number(out, uint64_t(objects.count()));
        out += "\n0000000000 65535 f \n";
        objects.each([this](uint32_t, uint64_t at) {
            append_xref_entry(out, at);
            send(false);
        });
        out += "trailer\n<< /Size ";
        append_number(out, uint64_t(objects.count()));
        out += " /Root 1 0 R /Info 4 0 R >>\nstartxref\n";
        append_number(out, xref);
        out += "\n%%EOF\n";
        send(true);
    }

    [[nodiscard]] bool load_faces() {
        for (std::size_t i = 0; i < 2; ++i)
            if (!faces[i].load(PdfFace(i))) return false;
        return true;
    }
};

PdfSurface::PdfSurface() = default;
PdfSurface::~PdfSurface() = default;

PdfStatus PdfSurface::open(PaperSize size, PdfSink sink, uint8_t pages_per_sheet) {
    impl.reset();
    if (!pdf_libraries_loaded()) return PdfStatus::library_missing;
    impl = std::make_unique<Impl>();
    if (!impl->load_faces()) {
        impl.reset();
        return PdfStatus::font_missing;
    }
    impl->compressor = pdf_lib.alloc_compressor(deflate_level);
    if (!impl->compressor || !impl->deflater.start(deflate_level)) {
        impl.reset();
        return PdfStatus::failed;
    }
    impl->sink = std::move(sink);
    impl->size = size;
    impl->pages_per_sheet = std::max<uint8_t>(pages_per_sheet, 1);
    impl->state = PdfStatus::ok;
    impl->write_header();
    PdfStatus s = impl->state;
    if (s != PdfStatus::ok) impl.reset();
    return s;
}

void PdfSurface::draw_run(PdfFace face, double advance, double height, double x, double y,
                          std::span<const char32_t> text, std::span<const uint8_t> cells) {
    if (!impl || impl->state != PdfStatus::ok || text.empty()) return;
    impl->draw(face, advance, height, x, y, text, cells);
}

void PdfSurface::end_page(const PagePlacement& placement) {
    if (!impl || impl->state != PdfStatus::ok) return;
    impl->hand_in_page(placement);
}

PdfStatus PdfSurface::finish() {
    if (!impl) return PdfStatus::failed;
    if (!impl->finished) {
        impl->finished = true;
        if (impl->state == PdfStatus::ok) {
            if (!impl->content.empty() || (impl->page_count == 0 && impl->pages_on_sheet == 0))
                impl->hand_in_page({});
            impl->end_sheet();
            impl->hand_in_batch();
            impl->write_deflated_pages(true);
            if (!impl->write_fonts() && impl->state == PdfStatus::ok)
                impl->state = PdfStatus::failed;
            if (impl->state == PdfStatus::ok) impl->write_trailer();
        }
    }
    return impl->state;
}

void PdfSurface::set_title(std::u32string_view title) {
    if (impl) impl->title = title;
}

PdfStatus PdfSurface::status() const {
    return impl ? impl->state : PdfStatus::failed;
}

bool locale_paper_size(PaperSize& size) {
    locale_t locale = newlocale(LC_PAPER_MASK, "", locale_t(0));
    if (locale == locale_t(0)) return false;
    auto width_mm = int(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, locale)));
    auto height_mm = int(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, locale)));
    freelocale(locale);
    if (width_mm <= 0 || height_mm <= 0) return false;
    constexpr double points_per_mm = 72.0 / 25.4;
    // The two common papers exactly; another paper as the locale gives it.
    if (width_mm == 210 && height_mm == 297)
        size = paper_a4;
    else if (width_mm == 216 && height_mm == 279)
        size = paper_letter;
    else
        size = {width_mm * points_per_mm, height_mm * points_per_mm};
    return true;
}
