#include "app/startup.h"

#include "app/main_loop.h"
#include "app/settings_error.h"
#include "app/title.h"
#include "browser/drives.h"
#include "browser/sort.h"
#include "core/printer_choices.h"
#include "core/settings.h"
#include "core/start_state.h"
#include "dosfs/dosfs.h"
#include "platform/input.h"
#include "platform/signal_cleanup.h"
#include "platform/system.h"
#include "platform/terminal.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

bool load_settings_at_start() {
    // The queues chosen for the printer names lie beside the settings file.
    load_printer_choices();
    if (load_settings()) return true;
    beep(tone_error);
    return false;
}

bool save_settings_at_exit() {
    if (save_settings()) return true;
    beep(tone_error);
    return false;
}

namespace {

// Said once: the repaired colours are saved at exit.
constexpr std::string_view default_colours_notice = " Colours unreadable: default colours used. ";

void show_default_colours_notice() {
    open_framed_window(11, 17, 13, 62, settings.color_highlight);
    put_string_at(12, 18, default_colours_notice);
    beep(tone_error);
    delay_hundredths(90);
    close_window();
}

void read_start_directory() {
    // A start directory that is gone counts as the drive's root.
    std::string directory;
    if (dos_get_current_directory(0, directory) != DosError::ok) directory.clear();
    start_state.start_directory = "\\" + directory;
}

} // namespace

void detect_display() {
    bool colour = terminal_info().active ? terminal_info().colour : true;
    start_state.display.video_segment = colour ? colour_video_segment : mono_video_segment;
    start_state.display.crt_status_port = colour ? 0x3DA : 0x3BA;
}

// No adapter can be probed through a terminal.
void detect_adapter() {
    start_state.display.adapter_kind = adapter_unknown;
}

void load_settings_without_screen() {
    detect_display();
    build_settings_path();
    dos_init();
    start_state.start_drive = dos_current_drive();
    read_start_directory();
    place_settings_path(start_state.start_drive, start_state.start_directory);
    // The queues chosen for the printer names lie beside the settings file.
    load_printer_choices();
    // Without a settings file the built-in settings print, as on the screen.
    (void)load_settings();
}

void start_up() {
    detect_display();
    detect_adapter();
    mouse_reset();
    system_version(start_state.dos_major, start_state.dos_minor);
    build_settings_path();
    hide_cursor();
    clock_read(start_state.start_date, start_state.start_time);
    start_state.today = start_state.start_date;
    clear_screen();
    dos_init();
    start_state.start_drive = dos_current_drive();
    dos_select_drive(start_state.start_drive);
    read_start_directory();
    place_settings_path(start_state.start_drive, start_state.start_directory);
    load_settings_at_start();
    if (repair_invisible_colours(settings)) show_default_colours_notice();
    mouse_set_pointer_look();
    init_sort_message();
    restore_start_directory();
    read_start_directory();
    if (settings.title_screen_mode != 0) show_title_screen();
    mouse_home_to_list();
    mouse_show();
}

void shut_down() {
    if (mouse_state.present) mouse_reset();
    uint8_t attr = settings.color_normal;
    if (!restore_start_directory()) attr = 0x07;
    current_attr = attr;
    clear_screen();
    current_attr = 0x07;
    set_window(1, 7, 20, 79);
    clear_window();
    set_window(0, 0, 24, 79);
    set_cursor(3, 7);
    move_hw_cursor();
    if (settings.clear_screen_at_exit == 1) {
        clear_screen();
        set_cursor(0, 0);
        move_hw_cursor();
    }
    show_cursor();
    save_settings_at_exit();
    // Repeated after the save, so the program ends in the start directory whatever the save did to
    // the current one.
    restore_start_directory();
    if (start_state.settings_save_failed) show_settings_save_error();
}

namespace {

// Gives the terminal back to the shell, which then also shows a settings error.
void leave_terminal() {
    bool clear_after = settings.clear_screen_at_exit == 1;
    terminal_stop();
    // Clears the shell's screen, so it follows terminal_stop; the error text comes last or it
    // would be wiped.
    if (clear_after) terminal_clear_after_exit();
    if (start_state.settings_save_failed) print_settings_save_error(stderr);
}

// Quitting from the size notice ends the program as the quit menu's Yes does, from
// wherever it was asked: a copy under way is given up as an ending signal gives it up.
void quit_from_size_notice() {
    static bool quitting = false;
    if (std::exchange(quitting, true)) return;
    signal_cleanup_run();
    settings.copy_mode_active = 0;
    shut_down();
    leave_terminal();
    std::exit(0);
}

} // namespace

namespace {

// The program starts in the directory, or in a file's directory with the file under the
// list cursor; false with a message when the path cannot be used.
bool enter_start_path(const std::string& path, std::string& start_file) {
    int error = 0;
    std::string directory = path;
    PathKind kind = path_kind(path, error);
    if (kind == PathKind::plain_file || kind == PathKind::other) {
        std::size_t slash = path.rfind('/');
        directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        start_file = path.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    if (error == 0) error = change_working_directory(directory);
    if (error == 0) return true;
    std::fprintf(stderr, "tavrel: %s: %s\n", path.c_str(), system_error_text(error).c_str());
    return false;
}

} // namespace

int program_entry(const std::string& start_path) {
    return_freed_memory_promptly();
    std::string start_file;
    if (!start_path.empty() && !enter_start_path(start_path, start_file)) return 1;
    TerminalSession terminal;
    if (!terminal.ok) {
        std::fprintf(stderr, "%s\n", terminal.error.c_str());
        return 1;
    }
    input_on_quit_request(quit_from_size_notice);
    input_use_terminal();
    start_up();
    main_loop(start_file);
    shut_down();
    leave_terminal();
    return 0;
}
