#include "app/settings_error.h"

#include "core/settings.h"
#include "core/start_state.h"
#include "core/utf8.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/text_cells.h"

#include "platform/system.h"
#include "platform/terminal.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view settings_error_message =
    "Your SET VELKDATA=  statement is not set up correctly!\r"
    "Please read the manual (man tavrel) for easy instructions.\r"
    "Else your disk may be write-protected!\r";
constexpr std::string_view settings_error_prompt = "Press a key.";

// The line above the path names what went wrong.
struct CauseText {
    ReplaceResult result;
    std::string_view text;
};
constexpr CauseText cause_texts[] = {
    {ReplaceResult::no_directory, "Tavrel could not find the following path."},
    {ReplaceResult::access_denied, "Tavrel may not write to the following path."},
    {ReplaceResult::read_only, "The disk of the following path is read-only."},
    {ReplaceResult::disk_full, "The disk of the following path is full."},
};
constexpr std::string_view other_cause_text = "Tavrel could not write to the following path.";

std::string_view cause_text(ReplaceResult result) {
    for (const CauseText& c : cause_texts)
        if (c.result == result) return c.text;
    return other_cause_text;
}

constexpr uint8_t text_row = 8;
constexpr uint8_t text_col = 9;
constexpr uint8_t cause_row = 12;
constexpr uint8_t path_row = 13;
// The path goes on over three rows inside the frame; a longer one is cut there. The
// system's text for the error follows, then "Press a key.".
constexpr std::size_t text_width = 72 - text_col + 1;
constexpr std::size_t path_rows = 3;
constexpr uint8_t error_row = 16;
constexpr uint8_t prompt_row = 17;

// The path as this system writes it; one that names a drive letter keeps its backslashes.
std::string shown_settings_path() {
    std::string path = start_state.settings_path;
    bool drive_path = path.size() >= 2 && path[1] == ':';
    if (!drive_path) std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Text for a terminal that is no longer the program's: its characters as they are, but a
// control character (C0, DEL, C1) or a byte that is not UTF-8 as '?', so that no escape
// sequence in a name reaches the terminal.
std::string without_controls(std::string_view text) {
    std::string out;
    Utf8Decoder decoder;
    for (char c : text) {
        Utf8Step step = utf8_feed(decoder, uint8_t(c));
        out.append(step.bad, '?');
        if (!step.has_char) continue;
        bool control = step.ch < 0x20 || (step.ch >= 0x7F && step.ch < 0xA0);
        if (control)
            out += '?';
        else
            append_utf8(out, step.ch);
    }
    out.append(utf8_finish(decoder), '?');
    return out;
}

// The system's text for the error that stopped the save; empty when none was kept.
std::string error_text() {
    int error = start_state.settings_save_error;
    return error ? system_error_text(error) : std::string();
}

} // namespace

void print_settings_save_error(std::FILE* out) {
    std::string text(settings_error_message);
    std::replace(text.begin(), text.end(), '\r', '\n');
    std::string cause(cause_text(start_state.settings_save_result));
    std::string path = without_controls(shown_settings_path());
    std::string error = without_controls(error_text());
    std::fprintf(out, "%s\n%s\n%s\n", text.c_str(), cause.c_str(), path.c_str());
    if (!error.empty()) std::fprintf(out, "%s\n", error.c_str());
}

void show_settings_save_error() {
    // A window no one can see would wait for ever: the message is printed after exit.
    if (terminal_too_small()) return;
    ScopedDrawingState saved{DrawingPart::cursor};
    flush_keys();
    open_framed_window(7, 7, 18, 73, settings.color_normal, settings.color_highlight);
    current_attr = settings.color_normal;
    window_rect.left = text_col;
    put_string_at(text_row, text_col, settings_error_message);
    put_string_at(cause_row, text_col, cause_text(start_state.settings_save_result));
    put_host_text_rows(shown_settings_path(), path_row, text_col, text_width, path_rows);
    put_host_text_rows(error_text(), error_row, text_col, text_width, 1);
    put_string_at(prompt_row, text_col, settings_error_prompt);
    wait_key_or_click();
    close_window();
}
