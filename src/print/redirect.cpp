#include "core/settings.h"
#include "print/job.h"
#include "print/output.h"
#include "ui/input.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <string>
#include <vector>

namespace {

constexpr std::string_view not_a_file_text = "Not a Valid Text File!";
constexpr std::string_view redirect_prompt = " Enter Filename to Redirect: > to:";
constexpr std::string_view write_protect_text = "WRITE PROTECT ON / Too many Files";
constexpr std::string_view write_error_text = "WRITE ERROR!  Disk in drive? ";
constexpr std::string_view into_itself_text = "Cannot redirect file to itself!";
constexpr uint8_t redirect_name_length = 65;

bool names_a_file(const FileRef& file) {
    uint8_t attributes = 0;
    return !file.empty() && dos_get_attributes(file.path, attributes) == DosError::ok &&
           !(attributes & (dos_attr_directory | dos_attr_volume));
}

void show_not_a_file() {
    open_framed_window(7, 20, 11, 53, settings.color_highlight, settings.color_mark);
    current_attr = settings.color_highlight;
    put_string_at(9, 22, not_a_file_text);
    beep(tone_error);
    delay_hundredths(90);
    close_window();
}

bool create_redirect_file(OutputState& out, const std::string& name) {
    DosError error = create_output_file(out, name);
    if (error == DosError::ok) return true;
    current_attr = 0x4E;
    put_string_at(2, 8, error == DosError::access_denied ? write_protect_text : write_error_text);
    beep(tone_error);
    delay_hundredths(90);
    return false;
}

// The files the job would print: the tagged ones, or else the one under the cursor.
std::vector<std::string> job_file_paths(const PrintRequest& request) {
    std::vector<std::string> paths;
    for (const SelectedFile& f : request.files) paths.push_back(f.file.path);
    if (paths.empty()) paths.push_back(request.under_cursor.path);
    return paths;
}

// Whether `name` is one of the files the redirect would print (creating it would
// empty that file before it is read).
bool redirects_into_itself(const std::string& name, const PrintRequest& request) {
    DosIdentity target;
    if (dos_identity(name, target) != DosError::ok) return false;
    for (const std::string& source : job_file_paths(request)) {
        DosIdentity identity;
        if (dos_identity(source, identity) == DosError::ok && identity == target) return true;
    }
    return false;
}

void show_into_itself() {
    current_attr = 0x4E;
    put_string_at(2, 8, into_itself_text);
    beep(tone_error);
    delay_hundredths(90);
}

// The name of the new file and its creation; true when `out` is open.
bool open_redirect_file(OutputState& out, const PrintRequest& request) {
    open_framed_window(0, 0, 4, 79, settings.color_normal);
    put_string_at(0, 2, redirect_prompt);
    current_attr = settings.color_today;
    set_cursor(2, 1);
    show_cursor();
    LineField field = make_name_field(redirect_name_length);
    edit_line(field);
    hide_cursor();
    std::string name = line_field_text(field);
    bool into_itself = !name.empty() && redirects_into_itself(name, request);
    if (into_itself) show_into_itself();
    bool opened = !name.empty() && !into_itself && (!file_exists(name) || overwrite_confirmed()) &&
                  create_redirect_file(out, name);
    close_window();
    return opened;
}

} // namespace

NextStep redirect_to_file(ListModel& list) {
    NextStep next = NextStep::stay;
    ScopedDrawingState saved;
    PrintRequest request = print_request(list);
    if (!names_a_file(request.under_cursor)) {
        show_not_a_file();
    } else {
        OutputState out;
        out.redirecting = true;
        uint8_t single_sheet = settings.single_sheet;
        settings.single_sheet = 0;
        text_cursor = saved.cursor;
        if (open_redirect_file(out, request)) {
            text_cursor = saved.cursor;
            run_redirect_job(out, list, request);
            next = NextStep::rebuild;
        }
        settings.single_sheet = single_sheet;
        bool pdf = out.pdf != nullptr;
        close_after_job(out);
        // Errors during the job had the dialog already; a document that failed at its end
        // gets it now, and its file is not left behind.
        if (pdf && out.device_status != device_ok && !out.write_failed) show_print_error();
    }
    return next;
}
