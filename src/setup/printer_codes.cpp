/*
 * Edits the printer codes in the settings, byte by byte or a whole printer model at a time. A code
 * is a run of bytes ended by printer_code_end, and both ways in write straight to
 * settings.printer_codes and must leave that terminator inside the slot. On the code screen a
 * letter picks an entry of code_lines, edit_printer_code() takes its bytes in decimal, and the
 * value column is then painted again from the settings. The model list instead unpacks one table
 * entry into four slots and derives the end code from the result.
 */
#include "setup/printer_codes.h"

#include "core/number_format.h"
#include "core/settings.h"
#include "ui/input.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

namespace {

// An entry's place in code_lines also gives its screen row: 'P' is entry 3, so its line is row 10
// + 3 = 13.
struct CodeLine {
    char key;
    PrinterCodeSlot slot;
    std::string_view screen_label; // its first letter is the hot letter
    uint8_t filler;                // the dots that lead to " SET AS:"
    // Label and filler together make 36 columns (17 + 19, 24 + 12), so a changed label needs a new
    // count to keep the " SET AS:" column straight.
    uint8_t filler_count;
    std::string_view editor_label;
};

// Rows 10 to 16 of the code screen, in this order; every line ends at column 46.
constexpr std::array<CodeLine, 7> code_lines = {{
    {'I', slot_init, "Initialize code  ", 0xF9, 19, "Initializing code:          "},
    {'F', slot_formfeed, "FormFeed  ( usually 12) ", 0xFA, 12, "FormFeed   (12):            "},
    {'S', slot_special, "Special  ( User's choice ) ", 0xF9, 9, "Special                     "},
    {'P', slot_pica, "Pica (normal) ", 0xFA, 22, "Pica (normal)               "},
    {'C', slot_compress, "Compress mode ", 0xF9, 22, "Compress mode               "},
    {'N', slot_nlq, "Nlq (near letter quality) ", 0xFA, 10, "NLQ                         "},
    {'E', slot_end, "End code ", 0xF9, 27, "End (send at end of print)  "},
}};
constexpr std::string_view code_line_end = " SET AS:";

constexpr uint8_t code_screen_text_row = 8;
constexpr uint8_t code_screen_text_col = 3;
constexpr uint8_t first_code_row = 10;
constexpr uint8_t code_value_col = 49;
constexpr uint8_t code_value_last_col = 78;
// A number and its blank take four columns, so on the code screen numbers start at 49, 53 and so
// on up to 73: seven at most. The editor starts at column 5 and has room for all ten.
constexpr uint8_t code_value_limit_col = 77; // no number starts here or further right
constexpr std::string_view code_screen_title = "PRESS HIGHLIGHTED LETTER OF PRINTER CODE TO ADJUST";

constexpr std::size_t max_code_bytes = printer_code_slot_size - 1;
constexpr uint16_t max_code_byte = 255;

// Writes a code's bytes as three-character numbers, each followed by a blank.
void show_code(uint8_t row, uint8_t col, const PrinterCode& code) {
    set_cursor(row, col);
    for (std::size_t i = 0; i < max_code_bytes && code[i] != printer_code_end; ++i) {
        if (text_cursor.col >= code_value_limit_col) break;
        put_number3(code[i]);
        put_char(' ');
        cursor_right();
    }
}

void show_all_codes() {
    ScopedDrawingState saved{DrawingPart::attr};
    current_attr = settings.color_normal;
    for (std::size_t i = 0; i < code_lines.size(); ++i) {
        uint8_t row = uint8_t(first_code_row + i);
        // Blanks columns 49 to 78 first, or a code that became shorter would leave old numbers
        // behind its end.
        put_string_at(row, code_value_col,
                      std::string(code_value_last_col - code_value_col + 1, ' '));
        show_code(row, code_value_col, settings.printer_codes[code_lines[i].slot]);
    }
}

// The stored line: the hot letter marked, the label, its filler and " SET AS:".
std::string screen_line(const CodeLine& line) {
    std::string text(1, text_highlight_next);
    text += line.screen_label;
    text.append(line.filler_count, char(line.filler));
    text += code_line_end;
    return text;
}

// A slot always holds its terminator within its eleven bytes.
void ensure_terminated(PrinterCode& code) {
    for (uint8_t b : code)
        if (b == printer_code_end) return;
    code[max_code_bytes] = printer_code_end;
}

// With cancelled the caller must put the old code back, because the bytes accepted before Esc are
// already stored.
enum class EntryEnd : uint8_t { done, cancelled };

// Takes code bytes one entry at a time into `code`, from its first byte on.
EntryEnd enter_code_bytes(uint8_t row, PrinterCode& code) {
    number_list_column = 5;
    // n is the number shown to the user, from 1; its byte goes to code[n - 1].
    for (std::size_t n = 1;; ++n) {
        set_cursor(uint8_t(row + 3), 17);
        put_string(decimal_field(uint32_t(n), 2));
        // After ten bytes n is 11: the slot's last place takes the terminator and nothing more is
        // asked.
        if (n > max_code_bytes) {
            code[max_code_bytes] = printer_code_end;
            return EntryEnd::done;
        }
        put_string_at(uint8_t(row + 4), 5, "          ");
        set_cursor(uint8_t(row + 4), 5);
        move_hw_cursor();
        show_cursor();
        edit_line(number_field);
        hide_cursor();
        if (line_field_cancelled(number_field)) return EntryEnd::cancelled;
        bool valid = last_entry_length != 0;
        ParsedNumber number;
        if (valid) {
            number = parse_decimal();
            valid = number.ok;
            if (valid && number.value > max_code_byte) {
                beep(tone_error);
                valid = false;
            }
        }
        if (!valid) {
            // After 27, 64 and a blank line n is 3, so the terminator goes to code[2], and older
            // bytes behind it no longer count. If nothing was accepted yet, n is 1 and the old
            // code stays. A number that is over 255 or does not parse ends the list the same way.
            if (n >= 2) code[n - 1] = printer_code_end;
            return EntryEnd::done;
        }
        // 255 is the terminator itself, so as the first byte it makes the code empty. The loop
        // still asks for more, but bytes entered after it lie past the code's end.
        code[n - 1] = uint8_t(number.value);
        put_number_next_in_list(number.value);
    }
}

// The models as the list shows them, one line per row from row 4.
constexpr std::string_view model_list[] = {
    " 1. Generic \xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF Default setting",
    " 2. Diconix Inkjet 150",
    " 3. Epson LQ",
    " 4. Epson FX",
    " 5. Epson LX-800",
    " 6. Epson 4000/4500 ActionPrinter  LQ- 500,510,800,850,1000,1010,1050,1500",
    "    LQ- 2500,2550",
    " 7. IBM Graphic printer",
    " 8. IBM ProPrinter",
    " 9. Nec P2200",
    " A. Nec P5XL",
    " B. Okidata 92/93",
    " C. Panasonic KX-P1091",
    " D. Panasonic KX-P1080i",
    " E. Panasonic KX-P1124",
    " F. Tandy DMP 130A     Tandy mode",
    " G. Tandy DMP 130A     IBM mode",
    " H. Toshiba 321",
    " I. Citizen MSP 20/40/50",
    " J. Laser ",
};
constexpr std::string_view model_title = "Choose number of printer to install.  [Esc] to Exit.";
constexpr uint8_t model_text_row = 2;
constexpr uint8_t model_text_col = 2;
// The twenty lines fill rows 4 to 23. Model 6 takes two of them, so a model is found by its key
// and not by its row.
constexpr uint8_t model_list_row = 4;

struct PrinterModel {
    char key;
    // Initialize, pica, NLQ and compress codes, each ended by FFh, one after the other.
    std::array<uint8_t, 28> codes;
};

// Every entry needs four terminators, also for codes it lacks: '1' is four empty codes, and 'F'
// starts with 255 because it has no initialize code. A missing one would shift the codes behind it
// into the wrong slots.
constexpr std::array<PrinterModel, 19> printer_models = {{
    {'1', {255, 255, 255, 255}},
    {'2', {27, 64, 27, 7, 255, 18, 27, 73, 0, 255, 27, 73, 2, 255, 27, 15, 255}},
    {'3', {27, 64, 27, 116, 1, 255, 27, 18, 27, 80, 255, 27, 120, 1, 255, 27, 15, 255}},
    {'4', {27, 64, 27, 116, 1, 255, 18, 255, 27, 71, 255, 15, 255}},
    {'5', {27, 64, 27, 116, 1, 255, 27, 80, 255, 27, 120, 1, 255, 27, 15, 255}},
    {'6', {27, 64, 27, 116, 1, 255, 27, 80, 255, 27, 120, 1, 255, 27, 15, 255}},
    {'7', {27, 55, 255, 18, 27, 72, 255, 27, 71, 255, 15, 255}},
    {'8', {27, 55, 255, 18, 27, 73, 0, 255, 27, 73, 2, 255, 15, 255}},
    {'9', {28, 64, 27, 54, 255, 18, 27, 80, 255, 27, 120, 1, 255, 15, 255}},
    {'A', {28, 64, 255, 18, 27, 80, 255, 27, 120, 1, 255, 15, 255}},
    {'B', {24, 255, 30, 27, 48, 255, 27, 49, 255, 29, 255}},
    {'C', {27, 64, 27, 55, 255, 27, 80, 255, 27, 110, 255, 27, 15, 255}},
    {'D', {27, 109, 2, 255, 18, 27, 120, 0, 255, 27, 120, 1, 255, 27, 15, 255}},
    {'E', {27, 64, 26, 50, 255, 18, 27, 120, 0, 255, 27, 120, 1, 255, 15, 255}},
    {'F', {255, 27, 19, 255, 27, 18, 255, 27, 20, 255}},
    {'G', {255, 27, 18, 255, 27, 73, 2, 255, 27, 15, 255}},
    {'H', {255, 27, 93, 255, 27, 42, 50, 255, 27, 42, 48, 27, 91, 255}},
    {'I', {27, 64, 27, 55, 255, 27, 120, 0, 18, 255, 27, 120, 1, 255, 15, 255}},
    {'J', {27,  69, 27, 40,  49, 48, 85,  255, 27, 40,  115, 49, 48, 72,
           255, 27, 40, 115, 51, 66, 255, 27,  38, 107, 50,  83, 255}},
}};

// The slots the model codes go to, in the order they are stored.
constexpr std::array<PrinterCodeSlot, 4> model_code_slots = {slot_init, slot_pica, slot_nlq,
                                                             slot_compress};
constexpr char laser_model = 'J';
constexpr uint16_t laser_page_length = 59;
// The printer reset that also asks for the end code.
constexpr std::array<uint8_t, 2> reset_code = {27, 64};

const PrinterModel* model_of_key(uint8_t ch) {
    for (const PrinterModel& m : printer_models)
        if (uint8_t(m.key) == ch) return &m;
    return nullptr;
}

// One index runs through the packed bytes across all four slots. For '4' the initialize code takes
// bytes 0 to 4, the terminator at 5 is stepped over, pica takes byte 6, NLQ bytes 8 and 9, and
// compress byte 11. The form feed and special slots are not touched.
void install(const PrinterModel& model) {
    std::size_t at = 0;
    for (PrinterCodeSlot slot : model_code_slots) {
        PrinterCode& code = settings.printer_codes[slot];
        // Filling the slot with terminators first ends the code wherever the copy stops; the bound
        // of ten bytes keeps the last place free.
        code.fill(printer_code_end);
        for (std::size_t i = 0; at < model.codes.size() && model.codes[at] != printer_code_end;
             ++i, ++at)
            if (i < max_code_bytes) code[i] = model.codes[at];
        ++at;
    }
    const PrinterCode& init = settings.printer_codes[slot_init];
    PrinterCode& end = settings.printer_codes[slot_end];
    // The old end code goes in any case. Only an initialize code that begins with 27, 64 puts
    // those two bytes here; '9' begins with 28, so its end code stays empty.
    end.fill(printer_code_end);
    if (init[0] == reset_code[0] && init[1] == reset_code[1])
        std::copy(reset_code.begin(), reset_code.end(), end.begin());
    // Other models leave the page layout alone. The three values are set together because
    // body_lines depends on the other two: 59 lines with none skipped leave 59.
    if (model.key == laser_model) {
        settings.page_length = laser_page_length;
        settings.skip_lines = 0;
        settings.body_lines = laser_page_length;
    }
}

void draw_model_list() {
    window_rect.left = model_text_col;
    put_string_at(model_text_row, model_text_col, model_title);
    for (std::size_t i = 0; i < std::size(model_list); ++i)
        put_string_at(uint8_t(model_list_row + i), model_text_col, model_list[i]);
}

} // namespace

void edit_printer_code(PrinterCodeSlot slot, std::string_view label, uint8_t row) {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    PrinterCode& code = settings.printer_codes[slot];
    // A copy, since code refers to the slot in the settings and is overwritten while the user
    // types.
    const PrinterCode old_code = code;
    open_framed_window(uint8_t(row + 1), 3, uint8_t(row + 7), 69, settings.color_highlight);
    show_code(uint8_t(row + 2), 5, code);
    put_string_at(uint8_t(row + 6), 5, "[Enter] on blank string when done.");
    put_string_at(uint8_t(row + 7), 5, "Enter 255 as 1st code to Deselect code to prn");
    // Written last of the fixed texts, because the label continues from where this one leaves the
    // cursor.
    put_string_at(uint8_t(row + 3), 5, "Enter code #       in decimal for:  ");
    put_string(label);
    // Esc gives the old code back: a cancelled entry changes nothing.
    if (enter_code_bytes(row, code) == EntryEnd::cancelled) code = old_code;
    ensure_terminated(code);
    close_window();
    // Paints the code screen's value column, so this function expects that screen to be open
    // beneath its window. It comes after the close so that the new numbers are drawn on the
    // uncovered screen.
    show_all_codes();
}

void printer_code_screen() {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    mouse_hide();
    open_framed_window(6, 0, 19, 79, settings.color_normal, settings.color_mark);
    current_attr = settings.color_normal;
    put_string_at(code_screen_text_row, code_screen_text_col, code_screen_title);
    for (std::size_t i = 0; i < code_lines.size(); ++i)
        put_string_at(uint8_t(first_code_row + i), code_screen_text_col,
                      screen_line(code_lines[i]));
    show_all_codes();
    for (;;) {
        KeyOrClick input = wait_key_or_click();
        if (!input.is_key) {
            // The right button leaves like Esc; a left click is only ended, and the wait goes on.
            if (mouse_state.right) break;
            wait_buttons_released();
            continue;
        }
        uint8_t ch = to_upper(key_char(input.key));
        if (ch == 0x1B) break;
        for (std::size_t i = 0; i < code_lines.size(); ++i)
            if (ch != 0 && ch == uint8_t(code_lines[i].key))
                edit_printer_code(code_lines[i].slot, code_lines[i].editor_label,
                                  uint8_t(first_code_row + i));
    }
    // Ends the click that closed the screen, so that the screen below does not act on it too.
    wait_buttons_released();
    close_window();
    mouse_show();
}

void install_printer_model() {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    mouse_hide();
    open_framed_window(0, 0, 24, 79, settings.color_normal);
    draw_model_list();
    for (;;) {
        uint8_t ch = to_upper(key_char(read_key()));
        if (ch == 0x1B) break;
        // A key without a character or one not in the table is ignored. The first key that matches
        // installs its model at once and closes the list, while Esc leaves the settings as they
        // were.
        if (const PrinterModel* model = ch ? model_of_key(ch) : nullptr) {
            install(*model);
            break;
        }
    }
    close_window();
    mouse_show();
}
