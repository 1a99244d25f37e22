#include "print/page_renderer.h"

#include "platform/cp437.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr double points_per_inch = 72;
constexpr double lines_per_inch = 6;
constexpr double pica_columns = 80;           // the printing area is centred for 80 pica columns
constexpr double condensed_pitch = 120.0 / 7; // about 17.1 characters an inch
constexpr double pcl_compressed_pitch = 16.67;
constexpr std::size_t longest_sequence = 64; // an escape sequence longer than this is dropped
constexpr std::size_t tab_width = 8;
constexpr char32_t substitute = U'\uFFFD';
// The face's size and the baseline's depth in a line, as parts of the line height: a
// box-drawing line then meets the one above and below it.
constexpr double face_size = 0.86;
constexpr double baseline_depth = 0.78;
constexpr double line_height = points_per_inch / lines_per_inch;
// The face's ascent reaches a little above its line: the page's frame has this room
// above and below its lines.
constexpr double frame_room = 0.5;

// Slots whose codes are recognised in the stream, and what each does there.
constexpr PrinterCodeSlot recognised_slots[] = {slot_init,     slot_end, slot_formfeed, slot_pica,
                                                slot_compress, slot_nlq, slot_special};

std::size_t code_length(const PrinterCode& code) {
    std::size_t n = 0;
    while (n < 9 && code[n] != printer_code_end) ++n;
    return n;
}

// PCL is recognised by its two-character families in the model's codes (ESC ( and ESC &).
bool codes_are_pcl(const PrinterCodeSet& codes) {
    for (const PrinterCode& code : codes) {
        std::size_t n = code_length(code);
        for (std::size_t i = 0; i + 1 < n; ++i)
            if (code[i] == 27 && (code[i + 1] == '(' || code[i + 1] == '&')) return true;
    }
    return false;
}

// Parameter bytes after ESC and the command letter of the ESC/P commands that take them.
uint8_t escp_parameters(uint8_t command) {
    switch (command) {
    case '!':
    case '-':
    case 'W':
    case 'x':
    case 't':
    case 'k':
    case 'l':
    case 'Q':
    case 'N':
    case 'J':
    case 'A':
    case '3':
    case 'S':
    case 'p':
    case 'q':
    case 'r':
    case 'U':
    case 'w':
    case 'a':
    case 'm':
    case 'I':
    case 'R':
    case 'j':
    case ' ':
    case '/':
    case 'i':
    case 's':
    case '+':
    case 'C':
        return 1;
    case '$':
    case '\\':
    case 'e':
    case 'f':
    case 'c':
    case '?':
        return 2;
    case 'X':
        return 3;
    case '&':
        return 4;
    default:
        return 0;
    }
}

bool is_wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

bool is_combining(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

// One UTF-8 character at the start of `b`: its length (0 = not whole yet) and value.
std::size_t decode_utf8(std::span<const uint8_t> b, char32_t& c) {
    uint8_t lead = b[0];
    // Three bytes of the common kind (CJK among them) at once.
    if (lead >= 0xE1 && lead <= 0xEC && b.size() >= 3 && (b[1] & 0xC0) == 0x80 &&
        (b[2] & 0xC0) == 0x80) {
        c = char32_t(lead & 0x0F) << 12 | char32_t(b[1] & 0x3F) << 6 | (b[2] & 0x3F);
        return 3;
    }
    std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4) {
        c = substitute;
        return 1;
    }
    uint8_t low = 0x80, high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    c = lead & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if (i >= b.size()) return 0;
        uint8_t next = b[i];
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            c = substitute;
            return 1;
        }
        c = (c << 6) | (next & 0x3F);
    }
    return n;
}

// A byte that is a character by itself: not a control, not part of an escape sequence or
// of a UTF-8 character.
bool is_plain_byte(uint8_t b, RendererText text) {
    return b >= 32 && b != 0x7F && (b < 0x80 || text == RendererText::cp437);
}

} // namespace

PageRenderer::PageRenderer(PdfSurface& pdf, const RendererSetup& s)
    : surface(pdf), setup(s), pcl(codes_are_pcl(s.codes)) {
    if (setup.compressed) {
        start_mode.condensed = !pcl;
        if (pcl) start_mode.pitch = pcl_compressed_pitch;
    }
    mode = start_mode;
    setup.sheet.pages_per_sheet = setup.sheet.pages_per_sheet >= 4   ? 4
                                  : setup.sheet.pages_per_sheet >= 2 ? 2
                                                                     : 1;
    double height = place_on_sheet(0).height;
    uint32_t lines = setup.page_length;
    if (lines == 0) lines = uint32_t(std::floor(height * lines_per_inch / points_per_inch));
    setup.page_length = uint16_t(std::max<uint32_t>(lines, 1));
    frame_width = std::max(pica_columns * points_per_inch / 10, setup.columns * advance());
    frame_height = setup.page_length * line_height;
    for (PrinterCodeSlot slot : recognised_slots)
        if (code_length(setup.codes[slot]) > 0) code_starts[setup.codes[slot][0]] = true;
}

void PageRenderer::feed(std::span<const uint8_t> bytes) {
    std::span<const uint8_t> data = bytes;
    if (!pending.empty()) {
        pending.insert(pending.end(), bytes.begin(), bytes.end());
        data = pending;
    }
    std::size_t i = 0;
    while (i < data.size()) {
        if (skip_data) {
            std::size_t n = std::min(skip_data, data.size() - i);
            skip_data -= n;
            i += n;
            continue;
        }
        // Plain text and line ends go straight on; everything else is read as a whole
        // sequence.
        if (is_plain_byte(data[i], setup.text) ||
            (setup.text == RendererText::utf8 && data[i] >= 0x80)) {
            std::size_t from = i;
            i = plain_text(data, i);
            if (i != from) continue;
        }
        if (is_line_end(data[i])) {
            i = line_ends(data, i);
            continue;
        }
        std::size_t used = 0;
        if (take(data.subspan(i), used, false) == Parse::need_more) break;
        i += used;
    }
    std::vector<uint8_t> rest(data.begin() + std::ptrdiff_t(i), data.end());
    pending.swap(rest);
}

PdfStatus PageRenderer::finish() {
    // A sequence cut off by the end of the stream is dropped whole.
    std::size_t i = 0;
    while (i < pending.size()) {
        std::size_t used = 0;
        if (take(std::span<const uint8_t>(pending).subspan(i), used, true) == Parse::need_more)
            break;
        i += used;
    }
    pending.clear();
    flush_run();
    if (page_has_text) end_page();
    return surface.finish();
}

PageRenderer::Parse PageRenderer::take(std::span<const uint8_t> bytes, std::size_t& used,
                                       bool at_end) {
    uint8_t b = bytes[0];
    used = 1;
    if (b < 32) {
        bool wait = false;
        if (settings_code(bytes, used, at_end, wait)) return Parse::done;
        if (wait) return Parse::need_more;
    }
    if (b == 27 || (b == 28 && !pcl)) {
        Parse p = escape_sequence(bytes, used);
        if (p == Parse::need_more && at_end) {
            used = bytes.size();
            return Parse::done;
        }
        return p;
    }
    if (b < 32) {
        control(b);
        return Parse::done;
    }
    char32_t c = cp437_to_unicode[b];
    if (setup.text == RendererText::utf8 && b >= 0x80) {
        used = decode_utf8(bytes, c);
        if (used == 0) {
            if (!at_end) return Parse::need_more;
            used = bytes.size();
            c = substitute;
        }
    }
    character(c);
    return Parse::done;
}

// The model's own codes, matched whole and longest first, before any general reading:
// codes such as Okidata's or Tandy's mean something else to an ESC/P printer.
bool PageRenderer::settings_code(std::span<const uint8_t> bytes, std::size_t& used, bool at_end,
                                 bool& wait) {
    if (!code_starts[bytes[0]]) return false;
    std::size_t best = 0;
    PrinterCodeSlot best_slot = slot_init;
    for (PrinterCodeSlot slot : recognised_slots) {
        const PrinterCode& code = setup.codes[slot];
        std::size_t n = code_length(code);
        if (n == 0 || n <= best) continue;
        std::size_t common = std::min(n, bytes.size());
        if (!std::equal(code.begin(), code.begin() + std::ptrdiff_t(common), bytes.begin()))
            continue;
        if (common < n) {
            wait = wait || !at_end;
            continue;
        }
        best = n;
        best_slot = slot;
    }
    if (wait || best == 0) return false;
    used = best;
    flush_run();
    const PrinterCode& code = setup.codes[best_slot];
    switch (best_slot) {
    case slot_init:
    case slot_end:
        reset_mode();
        break;
    case slot_formfeed:
        end_page();
        break;
    case slot_pica:
        mode.condensed = mode.elite = mode.fifteen = false;
        mode.pitch = 10;
        break;
    case slot_compress:
        if (pcl)
            mode.pitch = pcl_compressed_pitch;
        else
            mode.condensed = true;
        break;
    default:
        apply_code_bytes({code.data(), best});
        break;
    }
    return true;
}

// A code's bytes read as the printer language alone, without matching the model's codes.
void PageRenderer::apply_code_bytes(std::span<const uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t used = 1;
        uint8_t b = bytes[i];
        if (b == 27 || (b == 28 && !pcl)) {
            if (escape_sequence(bytes.subspan(i), used) == Parse::need_more) break;
        } else if (b < 32) {
            control(b);
        }
        i += used;
    }
    skip_data = 0;
}

PageRenderer::Parse PageRenderer::escape_sequence(std::span<const uint8_t> bytes,
                                                  std::size_t& used) {
    if (bytes.size() < 2) return Parse::need_more;
    flush_run();
    if (bytes[0] == 28) { // FS and one byte: the NEC and Kanji commands
        used = 2;
        return Parse::done;
    }
    return pcl ? pcl_sequence(bytes, used) : escp_sequence(bytes, used);
}

PageRenderer::Parse PageRenderer::escp_sequence(std::span<const uint8_t> bytes, std::size_t& used) {
    uint8_t command = bytes[1];
    auto need = [&](std::size_t n) { return bytes.size() >= n; };
    auto count16 = [&](std::size_t at) { return std::size_t(bytes[at]) + 256 * bytes[at + 1]; };
    switch (command) {
    case 'K':
    case 'L':
    case 'Y':
    case 'Z': // bit images: nL nH and the columns
        if (!need(4)) return Parse::need_more;
        used = 4;
        skip_data = count16(2);
        return Parse::done;
    case '*':
    case '^': {
        if (!need(5)) return Parse::need_more;
        uint8_t density = bytes[2];
        std::size_t per_column = command == '^' ? 2 : density < 32 ? 1 : density < 64 ? 3 : 6;
        used = 5;
        skip_data = count16(3) * per_column;
        return Parse::done;
    }
    case '(': // the extended commands: a letter, a 16-bit length and that many bytes
        if (!need(5)) return Parse::need_more;
        used = 5;
        skip_data = count16(3);
        return Parse::done;
    case 'D':
    case 'B':
    case 'b': { // tab stops, up to a zero byte
        std::size_t start = command == 'b' ? 3 : 2;
        for (std::size_t i = start; i < bytes.size() && i < longest_sequence; ++i)
            if (bytes[i] == 0) {
                used = i + 1;
                return Parse::done;
            }
        if (bytes.size() < longest_sequence) return Parse::need_more;
        used = longest_sequence;
        return Parse::done;
    }
    default:
        break;
    }
    std::size_t length = 2 + escp_parameters(command);
    if (command == 'C' && need(3) && bytes[2] == 0) length = 4; // ESC C 0 n: inches
    if (!need(length)) return Parse::need_more;
    used = length;
    switch (command) {
    case '@':
        reset_mode();
        break;
    case 'P':
        mode.elite = mode.fifteen = false;
        break;
    case 'M':
        mode.elite = true;
        mode.fifteen = false;
        break;
    case 'g':
        mode.fifteen = true;
        mode.elite = false;
        break;
    case 'E':
    case 'F':
        mode.emphasised = command == 'E';
        break;
    case 'G':
    case 'H':
        mode.double_strike = command == 'G';
        break;
    case 15:
        mode.condensed = true;
        break;
    case '!': {
        uint8_t n = bytes[2];
        mode.elite = n & 1;
        mode.fifteen = false;
        mode.condensed = n & 4;
        mode.emphasised = n & 8;
        mode.double_strike = n & 16;
        break;
    }
    default: // print quality (ESC x), tables, spacing, margins: the face stays as it is
        break;
    }
    return Parse::done;
}

// PCL: ESC and one character, or ESC, a family character, a group letter and values,
// each closed by a lower-case letter (more follow) or an upper-case one (the last).
PageRenderer::Parse PageRenderer::pcl_sequence(std::span<const uint8_t> bytes, std::size_t& used) {
    uint8_t family = bytes[1];
    if (family < 0x21 || family > 0x2F) {
        used = 2;
        if (family == 'E') reset_mode();
        return Parse::done;
    }
    if (bytes.size() < 3) return Parse::need_more;
    std::size_t i = 2;
    uint8_t group = 0;
    if (bytes[2] >= 0x60 && bytes[2] <= 0x7E) {
        group = bytes[2];
        i = 3;
    }
    std::size_t value_start = i;
    while (i < bytes.size() && i < longest_sequence) {
        uint8_t b = bytes[i];
        if ((b >= '0' && b <= '9') || b == '.' || b == '+' || b == '-') {
            ++i;
            continue;
        }
        std::string digits(bytes.begin() + std::ptrdiff_t(value_start),
                           bytes.begin() + std::ptrdiff_t(i));
        double value = digits.empty() ? 0 : std::atof(digits.c_str());
        bool last = !(b >= 0x60 && b <= 0x7E);
        uint8_t command = last ? b : uint8_t(b - 0x20);
        ++i;
        pcl_command(family, group, value, command);
        if (last || (command < 0x40 || command > 0x5E)) {
            used = i;
            return Parse::done;
        }
        value_start = i;
    }
    if (i < longest_sequence) return Parse::need_more;
    used = i;
    return Parse::done;
}

void PageRenderer::pcl_command(uint8_t family, uint8_t group, double value, uint8_t command) {
    if (command == 'W' || (family == '&' && group == 'p' && command == 'X')) {
        // Font, raster or transparent data follows: that many bytes.
        skip_data += value > 0 ? std::size_t(value) : 0;
        return;
    }
    if (family == '(' && group == 's') {
        if (command == 'H' && value > 0) mode.pitch = value;
        if (command == 'B') mode.pcl_bold = value > 0;
    } else if (family == '&' && group == 'k' && command == 'S') {
        mode.pitch = value >= 4 ? 12 : value >= 2 ? pcl_compressed_pitch : 10;
    }
}

void PageRenderer::control(uint8_t byte) {
    flush_run();
    switch (byte) {
    case 13:
        x = 0;
        break;
    case 10:
    case 11:
        line_feed();
        break;
    case 12:
        end_page();
        break;
    case 8:
        x = std::max(0.0, x - advance());
        break;
    case 9: {
        double step = advance();
        auto column = std::size_t(std::floor(x / step + 0.5));
        x = double((column / tab_width + 1) * tab_width) * step;
        page_started = true;
        break;
    }
    case 15:
        if (!pcl) mode.condensed = true;
        break;
    case 18:
        if (!pcl) mode.condensed = false;
        break;
    default: // the other control bytes print nothing
        break;
    }
}

// The characters of plain bytes from i on, and in UTF-8 text of the whole multi-byte
// characters among them, as character() takes them one by one; the index of the first byte
// that is neither (or of a character not yet whole). character()'s common case is written
// out here: this loop carries nearly every byte of a print (a shared helper cost 15 %).
std::size_t PageRenderer::plain_text(std::span<const uint8_t> data, std::size_t i) {
    const bool cp437 = setup.text == RendererText::cp437;
    const double step = advance();
    page_started = true;
    while (i < data.size()) {
        uint8_t b = data[i];
        char32_t c = cp437 ? cp437_to_unicode[b] : char32_t(b);
        if (!is_plain_byte(b, setup.text)) {
            if (cp437 || b < 0x80) break;
            std::size_t used = decode_utf8(data.subspan(i), c);
            if (used == 0) break;
            i += used - 1;
        }
        ++i;
        if (c >= 0x300 && is_wide(c) && !is_combining(c)) {
            // A line of CJK text: nearly every character is one of these.
            if (run.empty()) run_x = x;
            add_to_run(c, 2);
            x += 2 * step;
        } else if (c >= 0x300 || !run_cells.empty()) {
            // A run that holds a wide or combining character keeps the cells of each.
            character(c);
        } else if (c == U' ') {
            if (!run.empty()) run.push_back(c);
            x += step;
        } else {
            if (run.empty()) run_x = x;
            run.push_back(c);
            x += step;
        }
    }
    return i;
}

void PageRenderer::add_to_run(char32_t c, uint8_t cells) {
    bool keep_cells = cells != 1 || !run_cells.empty();
    if (cells != 1 && run_cells.empty()) run_cells.assign(run.size(), 1);
    run.push_back(c);
    if (keep_cells) run_cells.push_back(cells);
}

// Carriage returns and line feeds from i on, as control() takes them one by one; the
// index of the first other byte. Empty lines are made of nothing else, so they are counted
// first and the lines moved on by as many at once, a page at a time.
std::size_t PageRenderer::line_ends(std::span<const uint8_t> data, std::size_t i) {
    uint32_t feeds = 0;
    bool returns = false;
    // Eight bytes at a time while all are carriage returns and line feeds: the high bit of
    // each byte that equals the one looked for.
    auto equal_bytes = [](uint64_t word, uint8_t byte) {
        constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
        uint64_t t = word ^ (0x0101010101010101ull * byte);
        return ~(((t & low7) + low7) | t | low7);
    };
    if (!code_starts['\r'] && !code_starts['\n']) {
        for (; i + 8 <= data.size(); i += 8) {
            uint64_t word = 0;
            std::memcpy(&word, data.data() + i, sizeof word);
            uint64_t cr = equal_bytes(word, '\r'), lf = equal_bytes(word, '\n');
            if ((cr | lf) != 0x8080808080808080ull) break;
            feeds += uint32_t(std::popcount(lf));
            returns = returns || cr != 0;
        }
    }
    for (; i < data.size() && is_line_end(data[i]); ++i) {
        feeds += data[i] == '\n';
        returns = returns || data[i] == '\r';
    }
    flush_run();
    if (returns) x = 0;
    while (feeds > 0) {
        uint32_t lines = std::min(feeds, setup.page_length - line);
        feeds -= lines;
        line += lines;
        page_started = true;
        if (line >= setup.page_length) end_page();
    }
    return i;
}

// A wide character takes two cells and a combining mark is drawn over the cell before it;
// both go into the run like any other character.
void PageRenderer::character(char32_t c) {
    page_started = true;
    double step = advance();
    if (c == U' ') {
        if (!run.empty()) add_to_run(c, 1);
        x += step;
        return;
    }
    if (c >= 0x300 && is_combining(c)) {
        if (run.empty()) {
            // A mark that begins a run: its cell is the one before; at the start of a line,
            // the first one.
            if (x < step) {
                draw(0, {&c, 1}, {});
                return;
            }
            run_x = x - step;
        }
        add_to_run(c, 0);
        return;
    }
    if (run.empty()) run_x = x;
    bool wide = c >= 0x300 && is_wide(c);
    add_to_run(c, wide ? 2 : 1);
    x += wide ? 2 * step : step;
}

// The printer's own reset: pica, whatever the pages started in.
void PageRenderer::reset_mode() {
    flush_run();
    mode = PrinterMode{};
}

double PageRenderer::advance() const {
    double pitch = mode.pitch;
    if (!pcl) {
        if (mode.condensed)
            pitch = mode.elite ? 20 : condensed_pitch;
        else if (mode.fifteen)
            pitch = 15;
        else if (mode.elite)
            pitch = 12;
        else
            pitch = 10;
    }
    return points_per_inch / pitch;
}

double PageRenderer::characters_per_inch() const {
    return points_per_inch / advance();
}

double printer_pitch(const PrinterCodeSet& codes, std::span<const uint8_t> stream) {
    // A document never opened: reading codes draws nothing.
    PdfSurface nowhere;
    RendererSetup setup;
    setup.codes = codes;
    PageRenderer printer(nowhere, setup);
    printer.feed(stream);
    return printer.characters_per_inch();
}

double PageRenderer::baseline() const {
    return (line + baseline_depth) * line_height;
}

// The page at its own size when it fits the printable area, else scaled down to fit,
// both ways alike (the glyphs keep their shape); centred there. A page whose drawing
// reaches past its frame (a line wider than the settings' lines) is scaled to hold it all.
PagePlacement PageRenderer::placement() const {
    SheetRect room = place_on_sheet(pages_done);
    double width = std::max(frame_width, page_right);
    double height = std::max(frame_height, page_lines * line_height) + 2 * frame_room;
    double scale = std::min({1.0, room.width / width, room.height / height});
    return {scale, room.left + (room.width - width * scale) / 2,
            room.top + (room.height - height * scale) / 2 + frame_room * scale};
}

// Where the page goes on its sheet: the printable area of the sheet (turned with it), or
// its half or quarter, the places apart by the room a margin takes.
SheetRect PageRenderer::place_on_sheet(uint32_t page) const {
    const PrintableArea& a = setup.area;
    bool turned = setup.sheet.orientation == Orientation::landscape;
    PaperSize sheet = sheet_size(setup);
    // Turned a quarter anticlockwise, the paper's top edge is the sheet's left one.
    double left = turned ? a.top : a.left, right = turned ? a.bottom : a.right;
    double top = turned ? a.right : a.top, bottom = turned ? a.left : a.bottom;
    SheetRect room{left, top, std::max(1.0, sheet.width - left - right),
                   std::max(1.0, sheet.height - top - bottom)};
    uint8_t per_sheet = setup.sheet.pages_per_sheet;
    if (per_sheet == 1) return room;
    uint32_t place = page % per_sheet;
    uint32_t across = per_sheet == 4 || room.width > room.height ? 2 : 1;
    uint32_t down = per_sheet / across;
    double gap = std::max({a.left, a.right, a.top, a.bottom});
    double width = std::max(1.0, (room.width - double(across - 1) * gap) / across);
    double height = std::max(1.0, (room.height - double(down - 1) * gap) / down);
    return {room.left + double(place % across) * (width + gap),
            room.top + double(place / across) * (height + gap), width, height};
}

PaperSize sheet_size(const RendererSetup& setup) {
    PaperSize paper = setup.area.paper;
    if (setup.sheet.orientation == Orientation::landscape) std::swap(paper.width, paper.height);
    return paper;
}

PdfFace PageRenderer::face() const {
    return mode.emphasised || mode.double_strike || mode.pcl_bold ? PdfFace::bold
                                                                  : PdfFace::regular;
}

void PageRenderer::flush_run() {
    while (!run.empty() && run.back() == U' ') {
        run.pop_back();
        if (!run_cells.empty()) run_cells.pop_back();
    }
    if (!run.empty()) draw(run_x, run, run_cells);
    run.clear();
    run_cells.clear();
}

void PageRenderer::draw(double run_left, std::span<const char32_t> text,
                        std::span<const uint8_t> cells) {
    double step = advance();
    std::size_t columns = text.size();
    if (!cells.empty()) {
        columns = 0;
        for (uint8_t n : cells) columns += n;
    }
    surface.draw_run(face(), step, line_height * face_size, run_left, baseline(), text, cells);
    page_has_text = true;
    page_right = std::max(page_right, run_left + double(std::max<std::size_t>(columns, 1)) * step);
    page_lines = std::max(page_lines, line + 1);
}

void PageRenderer::line_feed() {
    page_started = true;
    if (++line >= setup.page_length) end_page();
}

void PageRenderer::end_page() {
    flush_run();
    if (page_started || page_has_text) {
        surface.end_page(placement());
        ++pages_done;
    }
    page_right = 0;
    page_lines = 0;
    line = 0;
    x = 0;
    page_started = page_has_text = false;
}
