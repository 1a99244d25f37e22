#include "browser/file_list.h"
#include "browser/file_table.h"
#include "core/settings.h"
#include "print/formatter.h"
#include "print/job.h"
#include "print/output.h"
#include "ui/input.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/tone.h"

namespace {

constexpr std::string_view not_a_file_text = "Not a Valid Text File!";
constexpr std::string_view redirect_prompt = " Enter Filename to Redirect: > to:";
constexpr std::string_view overwrite_question = " File Exist!  Overwrite? (y/n)";
constexpr std::string_view write_protect_text = "WRITE PROTECT ON / Too many Files";
constexpr std::string_view write_error_text = "WRITE ERROR!  Disk in drive? ";
constexpr uint8_t redirect_name_length = 65;

bool cursor_names_a_file() {
    read_cell_name_into_current();
    uint8_t attributes = 0;
    return !current_name.empty() && dos_get_attributes(current_path(), attributes) == dos_ok &&
           !(attributes & (dos_attr_directory | dos_attr_volume));
}

void show_not_a_file() {
    open_framed_window(7, 20, 11, 53, settings.color_highlight);
    current_attr = settings.color_mark;
    draw_frame();
    current_attr = settings.color_highlight;
    put_string_at(9, 22, not_a_file_text);
    beep(tone_error);
    delay_hundredths(90);
    close_window();
}

// Y creates the file anew; N or Esc leaves it alone.
bool overwrite_confirmed() {
    put_string_at(3, 9, overwrite_question);
    for (;;) {
        uint8_t ch = to_upper(key_char(read_key()));
        if (ch == 'Y') return true;
        if (ch == 'N' || ch == 27) return false;
    }
}

bool create_redirect_file(const std::string& name) {
    DosError error = device_create_file(name, output_state.device);
    if (error == dos_ok) {
        output_state.identity_known = dos_identity(name, output_state.identity) == dos_ok;
        return true;
    }
    current_attr = 0x4E;
    put_string_at(2, 8, error == dos_access_denied ? write_protect_text : write_error_text);
    beep(tone_error);
    delay_hundredths(90);
    return false;
}

bool file_exists(const std::string& name) {
    uint8_t attributes = 0;
    return dos_get_attributes(name, attributes) == dos_ok;
}

// The name of the new file and its creation; true when output_state.device is open.
bool open_redirect_file() {
    open_framed_window(0, 0, 4, 79, settings.color_normal);
    put_string_at(0, 2, redirect_prompt);
    current_attr = settings.color_today;
    set_cursor(2, 1);
    show_cursor();
    LineField field = make_line_field(redirect_name_length);
    edit_line(field);
    hide_cursor();
    std::string name = line_field_text(field);
    bool opened = !name.empty() && (!file_exists(name) || overwrite_confirmed()) &&
                  create_redirect_file(name);
    close_window();
    return opened;
}

} // namespace

NextStep redirect_to_file() {
    NextStep next = NextStep::stay;
    TextCursor saved = text_cursor;
    WindowRect saved_window = window_rect;
    uint8_t saved_attr = current_attr;
    if (!cursor_names_a_file()) {
        show_not_a_file();
    } else {
        output_state.redirecting = true;
        formatter.page_number = 1;
        uint8_t single_sheet = settings.single_sheet;
        settings.single_sheet = 0;
        text_cursor = saved;
        if (open_redirect_file()) {
            text_cursor = saved;
            run_redirect_job();
            next = NextStep::rebuild;
        }
        settings.single_sheet = single_sheet;
        close_after_job();
        output_state.redirecting = false;
        output_state.device_status = device_ok;
        output_state.write_failed = false;
    }
    window_rect = saved_window;
    current_attr = saved_attr;
    text_cursor = saved;
    return next;
}
