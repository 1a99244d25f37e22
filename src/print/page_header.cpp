#include "print/page_header.h"

#include "core/number_format.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/utf8.h"
#include "platform/cp437.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t h_line = 196;
constexpr uint8_t v_line = 179;
constexpr std::size_t name_field = 59;
constexpr std::size_t name_scan_limit = 55;

// One run of a frame line of the box: a character and how many times it stands.
struct Piece {
    uint8_t ch;
    uint8_t count;
};

constexpr Piece line_1[] = {{218, 1}, {h_line, 15}, {194, 1}, {h_line, 60}, {191, 1}};
constexpr Piece line_3[] = {{195, 1},     {h_line, 15}, {197, 1},     {h_line, 25}, {194, 1},
                            {h_line, 10}, {194, 1},     {h_line, 23}, {180, 1}};
constexpr Piece line_5[] = {{192, 1},     {h_line, 15}, {193, 1},     {h_line, 25}, {193, 1},
                            {h_line, 10}, {193, 1},     {h_line, 23}, {217, 1}};

// The header's bytes as they are written; the header of a UTF-8 file is in UTF-8.
struct Header {
    Bytes bytes;
    bool utf8 = false;
};

// A byte of the header as written: in a UTF-8 header the UTF-8 form of its glyph.
void push_shown(Header& out, uint8_t b) {
    if (!out.utf8 || b < 0x80) {
        out.bytes.push_back(b);
        return;
    }
    std::string text;
    append_utf8(text, cp437_to_unicode[b]);
    out.bytes.insert(out.bytes.end(), text.begin(), text.end());
}

void put(Header& out, uint8_t b) {
    push_shown(out, settings.box_translate ? translate_char(b) : b);
}

void put_text(Header& out, std::string_view text) {
    for (char c : text) put(out, uint8_t(c));
}

void end_of_line(Header& out) {
    out.bytes.push_back(13);
    out.bytes.push_back(10);
}

template <std::size_t N> void put_pieces(Header& out, const Piece (&pieces)[N]) {
    for (const Piece& p : pieces)
        for (int i = 0; i < p.count; ++i) put(out, p.ch);
    end_of_line(out);
}

// The name as printed: at most the first 55 bytes, control bytes left out, upper case.
std::string printed_name(std::string_view file_name) {
    std::string name;
    std::string shown = host_text_to_cp437(file_name);
    for (std::size_t i = 0; i < shown.size() && i < name_scan_limit; ++i) {
        uint8_t b = uint8_t(shown[i]);
        if (b < 32) continue;
        if (b >= 'a' && b <= 'z') b = uint8_t(b - 32);
        name += char(b);
    }
    return name;
}

// In a UTF-8 header the name is the real one when it is UTF-8: whole characters within
// the first 55 bytes, a to z upper-cased; its width is counted in columns.
bool utf8_name(std::string_view file_name, std::string& name, std::size_t& columns) {
    Utf8Decoder d;
    std::size_t kept = 0;
    columns = 0;
    for (std::size_t i = 0; i < file_name.size(); ++i) {
        Utf8Step step = utf8_feed(d, uint8_t(file_name[i]));
        if (step.bad) return false;
        if (!step.has_char || step.ch < 32) continue;
        if (i + 1 > name_scan_limit) break;
        kept = i + 1;
        columns += std::size_t(char_columns(step.ch));
    }
    name.clear();
    for (std::size_t i = 0; i < kept; ++i) {
        auto b = uint8_t(file_name[i]);
        if (b < 32) continue;
        name += char(b >= 'a' && b <= 'z' ? b - 32 : b);
    }
    return true;
}

void put_name_line(Header& out, std::string_view file_name) {
    put(out, v_line);
    put_text(out, " Filename:     ");
    put(out, v_line);
    put(out, ' ');
    std::string name;
    std::size_t columns = 0;
    if (out.utf8 && utf8_name(file_name, name, columns)) {
        out.bytes.insert(out.bytes.end(), name.begin(), name.end());
    } else {
        name = printed_name(file_name);
        for (char c : name) push_shown(out, uint8_t(c));
        columns = name.size();
    }
    for (std::size_t i = columns; i < name_field; ++i) put(out, ' ');
    put(out, v_line);
    end_of_line(out);
}

std::string date_and_time() {
    return date_text_print() + time_text();
}

void put_date_line(Header& out, DosHandle input) {
    read_today();
    read_now();
    std::string now = date_and_time();
    std::string file_date = read_file_date_time(input) ? date_and_time() : std::string(22, ' ');
    put(out, v_line);
    put_text(out, " Current date: ");
    put(out, v_line);
    put(out, ' ');
    put_text(out, now);
    put_text(out, "  ");
    put(out, v_line);
    put_text(out, "File Date:");
    put(out, v_line);
    put(out, ' ');
    put_text(out, file_date);
    put(out, v_line);
    end_of_line(out);
}

} // namespace

std::vector<uint8_t> page_header(std::string_view file_name, DosHandle input,
                                 TextEncoding encoding) {
    Header out{{}, encoding == TextEncoding::utf8};
    put_pieces(out, line_1);
    put_name_line(out, file_name);
    put_pieces(out, line_3);
    put_date_line(out, input);
    put_pieces(out, line_5);
    end_of_line(out);
    return std::move(out.bytes);
}
