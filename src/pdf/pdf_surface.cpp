#include "pdf/pdf_surface.h"

#include "pdf/page_deflater.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_libraries.h"
#include "pdf/pdf_syntax.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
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
constexpr int deflate_level = 1;

} // namespace

struct PdfSurface::Impl {
    PdfSink sink;
    PaperSize size;
    std::array<PdfFont, 2> faces;
    libdeflate_compressor* compressor = nullptr; // for the fonts and maps
    PageDeflater deflater;
    std::string out;     // bytes waiting for the sink
    uint64_t offset = 0; // bytes handed to the sink so far
    std::vector<uint64_t> object_offsets = std::vector<uint64_t>(first_free_object, 0);
    std::vector<uint32_t> page_objects;
    std::string content; // the page being drawn
    std::vector<uint8_t> packed;
    // The text state of the content stream, so each run says only what changed.
    int current_face = -1;
    double current_size = 0;
    double current_scale = 100;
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

    uint32_t new_object() {
        object_offsets.push_back(0);
        return uint32_t(object_offsets.size() - 1);
    }

    void begin_object(uint32_t number) {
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

    // A stream object of deflated bytes; `extra` goes into its dictionary.
    void write_packed_stream(uint32_t number, std::span<const uint8_t> packed_bytes,
                             std::string_view extra = {}) {
        begin_object(number);
        out += "<< /Filter /FlateDecode /Length ";
        append_number(out, uint64_t(packed_bytes.size()));
        out += extra;
        out += " >>\nstream\n";
        out.append(reinterpret_cast<const char*>(packed_bytes.data()), packed_bytes.size());
        out += "\nendstream\n";
        end_object();
    }

    void write_stream(uint32_t number, std::string_view data, std::string_view extra = {}) {
        std::size_t length = deflate_into(compressor, data, packed);
        write_packed_stream(number, {packed.data(), length}, extra);
    }

    // The page drawn so far goes to be deflated, and the next drawing starts a new one.
    void hand_in_page() {
        if (!content.empty()) content += "ET\n";
        PageJob job;
        job.stream_object = new_object();
        job.page_object = new_object();
        page_objects.push_back(job.page_object);
        job.content.swap(content);
        content.reserve(job.content.capacity());
        deflater.hand_in(std::move(job));
        current_face = -1;
        current_scale = 100;
        write_deflated_pages(false);
    }

    // The pages deflated so far, or every page handed in when `all`.
    void write_deflated_pages(bool all) {
        PageJob job;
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
        PdfFont& f = faces[std::size_t(i)];
        if (content.empty()) content += "BT\n";
        if (i != current_face || height != current_size) {
            content += i == 0 ? "/F1 " : "/F2 ";
            append_number(content, height);
            content += " Tf\n";
            current_face = i;
            current_size = height;
        }
        double scale = 100 * advance / (f.advance / 1000.0 * height);
        if (std::abs(scale - current_scale) > 1e-6) {
            append_number(content, scale, 4);
            content += " Tz\n";
            current_scale = scale;
        }
        content += "1 0 0 1 ";
        append_number(content, x, 2);
        content += ' ';
        append_number(content, size.height - y, 2);
        content += " Tm(";
        // Each character is at most two bytes, each at most two when escaped.
        std::size_t at = content.size();
        content.resize(at + 4 * text.size());
        char* p = content.data() + at;
        for (char32_t c : text) {
            uint32_t code = f.code(c);
            if (code >= first_two_byte_code) {
                p = append_string_byte(p, char(code >> 8));
                code &= 0xFF;
            }
            p = append_string_byte(p, char(code));
        }
        content.resize(std::size_t(p - content.data()));
        content += ")Tj\n";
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
        write_dictionary_object(info_object, "<< /Producer (TAVREL) >>");
        write_stream(encoding_object, encoding_cmap, encoding_dictionary);
    }

    [[nodiscard]] bool write_font(int which) {
        PdfFont& f = faces[std::size_t(which)];
        uint32_t descendant = new_object(), descriptor = new_object(), file = new_object(),
                 to_unicode = new_object(), glyph_map_object = new_object();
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
        append_number(out, uint64_t(f.advance));
        out += " /CIDToGIDMap ";
        reference(glyph_map_object);
        out += " >>\n";
        end_object();

        PdfFontMetrics metrics = font_metrics(f);
        begin_object(descriptor);
        out += "<< /Type /FontDescriptor /FontName /" + name + " /Flags 5 /FontBBox " +
               bounding_box(f) + " /ItalicAngle 0 /Ascent ";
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

    void write_trailer() {
        std::string resources = "<< /ProcSet [/PDF /Text] /Font <<";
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
            send(false);
        }
        out += "] >>\n";
        end_object();

        uint64_t xref = offset + out.size();
        out += "xref\n0 ";
        append_number(out, uint64_t(object_offsets.size()));
        out += "\n0000000000 65535 f \n";
        for (std::size_t i = 1; i < object_offsets.size(); ++i) {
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

PdfStatus PdfSurface::open(PaperSize size, PdfSink sink) {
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
    impl->state = PdfStatus::ok;
    impl->write_header();
    PdfStatus s = impl->state;
    if (s != PdfStatus::ok) impl.reset();
    return s;
}

void PdfSurface::draw_run(PdfFace face, double advance, double height, double x, double y,
                          std::span<const char32_t> text) {
    if (!impl || impl->state != PdfStatus::ok || text.empty()) return;
    impl->draw(face, advance, height, x, y, text);
}

void PdfSurface::end_page() {
    if (!impl || impl->state != PdfStatus::ok) return;
    impl->hand_in_page();
}

PdfStatus PdfSurface::finish() {
    if (!impl) return PdfStatus::failed;
    if (!impl->finished) {
        impl->finished = true;
        if (impl->state == PdfStatus::ok) {
            if (!impl->content.empty() || impl->page_objects.empty()) impl->hand_in_page();
            impl->write_deflated_pages(true);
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
    return impl ? impl->faces[0].file.c_str() : "";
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
