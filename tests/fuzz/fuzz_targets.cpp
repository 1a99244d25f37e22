#include "fuzz_targets.h"

#include "format_copy.h"

#include "core/file_encoding.h"
#include "core/settings.h"
#include "core/start_state.h"
#include "core/utf8.h"
#include "dosfs/alias.h"
#include "dosfs/devices.h"
#include "dosfs/dosfs.h"
#include "platform/key_decoder.h"
#include "platform/video.h"
#include "print/formatter.h"
#include "print/formatter_options.h"
#include "print/page_renderer.h"
#include "scripted_input.h"
#include "ui/screen.h"
#include "ui/text_cells.h"
#include "viewer/viewer_buffer.h"
#include "viewer/viewer_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

std::vector<InputEvent> decode_in_chunks(const uint8_t* data, std::size_t size, std::size_t chunk) {
    KeyDecoder d;
    std::vector<InputEvent> out;
    for (std::size_t at = 0; at < size; at += chunk) {
        key_decoder_feed(d, {data + at, std::min(chunk, size - at)}, out);
        require(d.pending_count < d.pending.size());
    }
    key_decoder_timeout(d, out);
    require(d.pending_count == 0);
    return out;
}

bool same_events(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].key != b[i].key ||
            a[i].mouse.buttons != b[i].mouse.buttons || a[i].mouse.col != b[i].mouse.col ||
            a[i].mouse.row != b[i].mouse.row)
            return false;
    }
    return true;
}

// This process's own temporary directory, made at first use and again in a forked
// child, and removed when the process ends: fuzzers that run side by side never share
// their files.
struct ProcessTempDirectory {
    std::string path;
    pid_t owner = 0;
    ~ProcessTempDirectory() {
        if (owner == getpid()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};

std::string temp_path(const char* name) {
    static ProcessTempDirectory directory;
    if (directory.owner != getpid()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavrel-fuzz-XXXXXX").string();
        require(mkdtemp(pattern.data()) != nullptr);
        directory.path = pattern;
        directory.owner = getpid();
    }
    return directory.path + "/" + name;
}

} // namespace

std::string fuzz_temp_path(const char* name) {
    return temp_path(name);
}

// Any byte stream decodes without stalling, and how it is split into reads changes nothing.
int fuzz_key_decoder(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t chunk = 1 + data[0] % 7;
    std::vector<InputEvent> whole = decode_in_chunks(data + 1, size - 1, size);
    std::vector<InputEvent> split = decode_in_chunks(data + 1, size - 1, chunk);
    require(same_events(whole, split));
    return 0;
}

// A settings file of any length replaces exactly its first 362 bytes of the record.
int fuzz_settings_loader(const uint8_t* data, std::size_t size) {
    const std::string file = temp_path("tavrel-fuzz-velk6.dat");
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    settings = default_settings();
    SettingsRecord defaults = default_settings();
    start_state.settings_path = file;
    require(load_settings());
    const uint8_t* loaded = settings_bytes(settings);
    std::size_t n = std::min(size, settings_record_size);
    require(n == 0 || std::memcmp(loaded, data, n) == 0);
    require(std::memcmp(loaded + n, settings_bytes(defaults) + n, settings_record_size - n) == 0);
    settings = default_settings();
    return 0;
}

// Any set of names gets list names that are valid 8.3 names, unique in any letter case,
// the short names kept as they are, the same whatever order the names come in.
int fuzz_alias_builder(const uint8_t* data, std::size_t size) {
    std::set<std::string> unique;
    std::string current;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '/' || data[i] == 0) {
            if (!current.empty() && current != "." && current != ".." && current.size() <= 255)
                unique.insert(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    std::vector<std::string> names(unique.begin(), unique.end());
    std::vector<std::string> shorts = build_short_names(names);
    require(shorts.size() == names.size());
    // Short names that differ only in letter case may stand side by side, as the file
    // system holds them; an alias never meets another list name in any case.
    std::set<std::string> kept_upper;
    for (std::size_t i = 0; i < names.size(); ++i) {
        require(is_short_name(shorts[i]));
        if (is_short_name(names[i])) {
            require(shorts[i] == names[i]);
            kept_upper.insert(upper_ascii(names[i]));
        }
    }
    std::set<std::string> aliases;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (is_short_name(names[i])) continue;
        require(!kept_upper.contains(shorts[i]));
        require(aliases.insert(shorts[i]).second);
    }
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    std::vector<std::string> shorts_reversed = build_short_names(reversed);
    for (std::size_t i = 0; i < names.size(); ++i)
        require(shorts_reversed[names.size() - 1 - i] == shorts[i]);
    return 0;
}

// Any typed path resolves or fails with a DOS code; nothing here changes the file system.
int fuzz_dos_path(const uint8_t* data, std::size_t size) {
    static const std::string sandbox = [] {
        std::string p = temp_path("tavrel-fuzz-paths");
        std::filesystem::create_directories(p + "/sub/deeper");
        std::FILE* f = std::fopen((p + "/a long name.txt").c_str(), "w");
        if (f) std::fclose(f);
        f = std::fopen((p + "/sub/README.TXT").c_str(), "w");
        if (f) std::fclose(f);
        dos_init();
        return p;
    }();
    std::string path(reinterpret_cast<const char*>(data), size);
    require(dos_change_directory(sandbox) == DosError::ok);
    uint8_t attributes = 0;
    DosIdentity identity;
    (void)dos_get_attributes(path, attributes);
    (void)dos_identity(path, identity);
    DosFindRecord record;
    for (DosError e = dos_find_first(path, 0x16, record); e == DosError::ok;
         e = dos_find_next(record))
        require(std::strlen(record.name.data()) <= 12);
    dos_real_name(path);
    if (dos_change_directory(path) == DosError::ok) {
        std::string here;
        require(dos_get_current_directory(0, here) == DosError::ok);
    }
    return 0;
}

namespace {

void scripted_screen_once() {
    static bool ready = [] {
        input_use_script();
        screen_reset_state();
        return true;
    }();
    (void)ready;
}

} // namespace

// Any bytes under any settings record: the output is the same however the file is cut
// into blocks, and nothing reads or writes out of bounds.
int fuzz_formatter(const uint8_t* data, std::size_t size) {
    constexpr std::size_t head = settings_record_size + 3;
    if (size < head) return 0;
    SettingsRecord record = default_settings();
    std::memcpy(settings_bytes(record), data, settings_record_size);
    FormatterOptions options = formatter_options(record);
    options.range.active = data[settings_record_size] & 1;
    options.range.start_page = uint16_t(1 + data[settings_record_size + 1] % 8);
    options.range.last_page =
        uint16_t(options.range.start_page + data[settings_record_size + 2] % 8);
    options.common_indent = uint16_t(data[settings_record_size + 1] >> 3);
    options.final_return = data[settings_record_size] & 2;
    options.utf8_text = data[settings_record_size] & 4;
    std::size_t block = 1 + data[settings_record_size + 2] % 97;
    const uint8_t* text = data + head;
    std::size_t text_size = std::min<std::size_t>(size - head, 1 << 16);
    const std::string_view input(reinterpret_cast<const char*>(text), text_size);
    std::string whole = format_copy(input, 1 << 16, options, "[header]\r\n");
    std::string split = format_copy(input, block, options, "[header]\r\n");
    require(whole == split);
    // UTF-8 text comes out as UTF-8 whatever its bytes, unless a printer code is not.
    bool ascii_codes = true;
    for (std::size_t i = 0; i < options.form_feed_length; ++i)
        ascii_codes = ascii_codes && options.form_feed_code[i] < 0x80;
    if (options.utf8_text && ascii_codes && !options.page_end_marks) {
        Utf8Decoder d;
        for (char c : whole) require(utf8_feed(d, uint8_t(c)).bad == 0);
        require(utf8_idle(d));
    }
    return 0;
}

namespace {

const Cell status_row_marker{'=', 0x4E};

std::size_t utf8_length(char32_t ch) {
    return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
}

// The characters and substitutes (as 0xFFFFFFFF) of bytes decoded in pieces of `chunk`.
std::u32string decode_in_pieces(const uint8_t* data, std::size_t size, std::size_t chunk) {
    Utf8Decoder d;
    std::u32string out;
    for (std::size_t at = 0; at < size; at += chunk) {
        for (std::size_t i = at; i < std::min(size, at + chunk); ++i) {
            Utf8Step step = utf8_feed(d, data[i]);
            require(step.bad <= 4);
            out.append(step.bad, char32_t(0xFFFFFFFF));
            if (step.has_char) out += step.ch;
        }
    }
    out.append(utf8_finish(d), char32_t(0xFFFFFFFF));
    return out;
}

} // namespace

// Any bytes: decoding does not depend on how they are split, every byte is part of one
// character or one substitute, the characters give back their bytes, and a name of these
// bytes never leaves its field on the screen.
int fuzz_utf8(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    scripted_screen_once();
    std::size_t chunk = 1 + data[0] % 5;
    std::u32string whole = decode_in_pieces(data + 1, size - 1, size);
    require(whole == decode_in_pieces(data + 1, size - 1, chunk));
    std::size_t bytes = 0;
    std::string again;
    bool bad = false, multi_byte = false;
    for (char32_t ch : whole) {
        if (ch == char32_t(0xFFFFFFFF)) {
            bad = true;
            ++bytes;
            continue;
        }
        require(ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF));
        require(char_columns(ch) >= 0 && char_columns(ch) <= 2);
        require(cp437_byte_for(ch) >= 0x20 || ch < 0x20);
        multi_byte = multi_byte || ch >= 0x80;
        bytes += utf8_length(ch);
        append_utf8(again, ch);
    }
    require(bytes == size - 1);
    std::span<const uint8_t> text(data + 1, size - 1);
    require(!bad == (again == std::string(reinterpret_cast<const char*>(data + 1), size - 1)));
    require((detect_text_encoding(text, true) == TextEncoding::utf8) == (!bad && multi_byte));
    std::size_t room = 1 + data[0] % 40;
    uint8_t col = uint8_t((data[0] / 40) % (screen_cols - room + 1));
    video.cells.fill(status_row_marker);
    set_cursor(3, col);
    put_host_text(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), room);
    for (int r = 0; r < screen_rows; ++r)
        for (int c = 0; c < screen_cols; ++c)
            if (r != 3 || c < col || c >= col + int(room))
                require(video_cell(r, c) == status_row_marker);
    return 0;
}

// Any file content and any sequence of moves: the window and the top line stay inside
// the buffer, and End reads back from the file's end to where paging would have come.
int fuzz_viewer(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    scripted_screen_once();
    std::size_t moves = std::min<std::size_t>(data[0] % 48, size - 1);
    const uint8_t* ops = data + 1;
    const uint8_t* content = data + 1 + moves;
    std::size_t content_size = size - 1 - moves;
    const std::string file = temp_path("tavrel-fuzz-view.txt");
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    if (content_size) std::fwrite(content, 1, content_size, f);
    std::fclose(f);
    settings = default_settings();
    DosHandle h = dos_no_handle;
    if (dos_open(file, DosAccess::read, h) != DosError::ok) return 0;
    DosFile guard(h);
    view_start(h);
    view_state.detected = detect_file_encoding(h);
    view_state.encoding = view_state.detected;
    for (int col = 0; col < screen_cols; ++col) video_cell(24, col) = status_row_marker;
    view_home();
    view_draw_page();
    for (std::size_t i = 0; i < moves; ++i) {
        switch (ops[i] % 10) {
        case 0:
            view_home();
            break;
        case 1:
            view_line_up();
            break;
        case 2:
            view_line_down();
            break;
        case 3:
            view_page_up();
            break;
        case 4:
            view_page_down();
            break;
        case 5: {
            ViewBuffer before = view_buffer;
            ViewState before_state = view_state;
            view_end_by_paging();
            uint64_t by_paging = view_file_position(view_buffer.top_line);
            view_buffer = before;
            view_state = before_state;
            view_end();
            require(view_file_position(view_buffer.top_line) == by_paging);
            break;
        }
        case 6:
            view_state.line_end_marks = !view_state.line_end_marks;
            break;
        case 7:
            view_state.translate = !view_state.translate;
            break;
        case 8:
            view_redraw_in_place();
            break;
        case 9:
            view_state.encoding = view_state.encoding == TextEncoding::utf8 ? TextEncoding::cp437
                                                                            : TextEncoding::utf8;
            break;
        default:
            break;
        }
        view_draw_page();
        for (int col = 0; col < screen_cols; ++col)
            require(video_cell(24, col) == status_row_marker);
        require(view_buffer.top_line >= 0 && view_buffer.top_line <= view_buffer_size);
        require(view_buffer.file_offset == view_no_offset ||
                view_buffer.file_offset % view_half_size == 0);
        require(view_buffer.data_end == view_no_data_end ||
                (view_buffer.data_end >= 0 && view_buffer.data_end <= view_buffer_size));
    }
    return 0;
}

namespace {

// The document's cross-reference table, as a reader finds it: startxref names where
// the table is, and each entry in use names where its object begins.
bool cross_references_hold(const std::string& pdf) {
    std::size_t mark = pdf.rfind("startxref\n");
    if (mark == std::string::npos) return false;
    std::size_t table = std::strtoull(pdf.c_str() + mark + 10, nullptr, 10);
    if (pdf.compare(table, 7, "xref\n0 ") != 0) return false;
    std::size_t count = std::strtoull(pdf.c_str() + table + 7, nullptr, 10);
    std::size_t entry = pdf.find('\n', table + 7) + 1;
    for (std::size_t object = 0; object < count; ++object, entry += 20) {
        if (entry + 20 > pdf.size()) return false;
        if (pdf[entry + 17] != 'n') continue;
        std::size_t at = std::strtoull(pdf.c_str() + entry, nullptr, 10);
        std::string begins = std::to_string(object) + " 0 obj\n";
        if (pdf.compare(at, begins.size(), begins) != 0) return false;
    }
    return true;
}

} // namespace

// Any stream of printer bytes, cut into blocks of any size, makes a whole document.
int fuzz_page_renderer(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    RendererSetup setup;
    setup.text = data[0] & 1 ? RendererText::utf8 : RendererText::cp437;
    setup.page_length = uint16_t(data[0] >> 1);
    if (data[0] & 0x80) setup.codes[slot_compress] = {27, 38, 107, 50, 83, 255, 255, 255, 255};
    std::size_t block = 1 + data[1] % 64;
    const uint8_t* text = data + 2;
    std::size_t text_size = std::min<std::size_t>(size - 2, 1 << 14);
    std::string pdf;
    PdfSurface surface;
    require(surface.open(paper_a4, [&pdf](std::span<const uint8_t> b) {
        pdf.append(reinterpret_cast<const char*>(b.data()), b.size());
        return true;
    }) == PdfStatus::ok);
    PageRenderer renderer(surface, setup);
    for (std::size_t at = 0; at < text_size; at += block)
        renderer.feed({text + at, std::min(block, text_size - at)});
    require(renderer.finish() == PdfStatus::ok);
    require(pdf.rfind("%PDF-1.7\n", 0) == 0);
    require(pdf.size() > 6 && pdf.compare(pdf.size() - 6, 6, "%%EOF\n") == 0);
    require(cross_references_hold(pdf));
    return 0;
}
