#include "fileops/copy_move.h"

#include "browser/file_list.h"
#include "browser/file_table.h"
#include "core/settings.h"
#include "dosfs/dosfs.h"
#include "platform/video.h"
#include "ui/input.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace {

constexpr std::size_t transfer_size = 10240;
constexpr std::size_t destination_length = 65;
// The progress text fits the box's row: "Copying to: " from column 3 to column 77.
constexpr std::size_t progress_room = 75 - 12;

struct Texts {
    const char* prompt;
    const char* progress;
    const char* no_room;
};
constexpr Texts copy_texts{"Enter path to copy to:", "Copying to: ", "No room to copy file!"};
constexpr Texts move_texts{"Enter path to move files to:", "Moving  to: ", "No room to move file!"};

enum class Outcome { next_file, stop };

struct CopyRun {
    CopyMode mode;
    const Texts* texts;
    std::string destination; // the directory, ending in a backslash
    uint8_t destination_drive = 0;
    // The same directory by its real names, found once before the first file: a move
    // that changes the aliases of the current directory never sends a file elsewhere.
    std::string directory;
    CopyOutcome outcome;
    // The one buffer every file of the run is copied through.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(transfer_size);
};

const Texts& texts_of(CopyMode mode) { return mode == CopyMode::copy ? copy_texts : move_texts; }

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The typed text as a directory ending in a backslash, rooted on the current drive when
// it has no drive letter; "/" counts as "\".
void normalise_destination(std::string text, CopyRun& run) {
    std::replace(text.begin(), text.end(), '/', '\\');
    if (text.empty() || text.back() != '\\') text += '\\';
    run.destination_drive = dos_current_drive();
    std::size_t colon = text.find(':');
    if (colon != std::string::npos && colon >= 1 && colon < 67) {
        char letter = char(to_upper(uint8_t(text[colon - 1])));
        text[colon - 1] = letter;
        run.destination_drive = uint8_t(letter - 'A');
        // On the current drive C:DIR\ is \DIR\ as C:\DIR\ is, as a path without a drive is.
        if (run.destination_drive == dos_current_drive() && colon + 1 < text.size() &&
            !is_separator(text[colon + 1]))
            text.insert(text.begin() + std::ptrdiff_t(colon) + 1, '\\');
    } else if (!is_separator(text.front())) {
        text.insert(text.begin(), '\\');
    }
    run.destination = text;
    // One that cannot be found yet fails for each file as typed.
    if (dos_resolve_directory(text, run.directory) != DosError::ok) run.directory = text;
}

// Whether the destination is the current directory, whatever its spelling: the two are
// compared as the file system knows them.
bool is_same_directory(const CopyRun& run) {
    DosIdentity destination, current;
    if (dos_identity(run.directory, destination) != DosError::ok) return false;
    if (dos_identity(".", current) != DosError::ok) return false;
    return destination == current;
}

// The prompt's box, and the columns inside its frame where the path scrolls.
constexpr WindowRect destination_box{25, 14, 72, 18};
constexpr std::size_t destination_room = destination_box.right - destination_box.left - 1;

bool ask_destination_path(const CopyRun& run, std::string& typed) {
    const WindowRect& box = destination_box;
    open_framed_window(box.top, box.left, box.bottom, box.right, settings.color_highlight);
    put_string_at(15, 26, run.texts->prompt);
    set_cursor(16, 26);
    LineField field = make_name_field(destination_length);
    show_cursor();
    edit_line(field, destination_room);
    hide_cursor();
    close_window();
    typed = line_field_text(field);
    // An empty entry names nothing: it cancels, as Esc does.
    return !line_field_cancelled(field) && !typed.empty();
}

void clear_progress_line() { clear_area(2, 2, 2, 77, settings.color_highlight); }

void progress_message(const std::string& text) {
    set_window(1, 1, 3, 78);
    current_attr = settings.color_highlight;
    clear_window();
    put_string_at(2, 3, text);
}

void framed_message(uint8_t top, uint8_t bottom, uint8_t text_row, uint8_t text_col, const char* text) {
    open_framed_window(top, 1, bottom, 78, settings.color_highlight);
    put_string_at(text_row, text_col, text);
}

void no_room(const CopyRun& run) {
    framed_message(5, 7, 6, 9, run.texts->no_room);
    beep(tone_error);
    delay_hundredths(90);
    close_window();
}

Outcome source_not_found(CopyRun& run, DosError error) {
    run.outcome.disk_full = false;
    set_window(1, 1, 3, 78);
    current_attr = settings.color_highlight;
    open_window();
    std::string text = error == DosError::file_not_found ? "Can't find file!" : "Path not found";
    put_string_at(2, 3, text + " [N]ext file   [Q]uit");
    uint8_t answer = read_one_of("NQ\x1B");
    close_window();
    return answer == 'N' ? Outcome::next_file : Outcome::stop;
}

Outcome write_error(DosError error) {
    set_window(1, 1, 3, 78);
    current_attr = settings.color_highlight;
    open_window();
    put_string_at(2, 3,
                  error == DosError::access_denied ? "WRITE PROTECT ON / Too many Files"
                                                   : "WRITE ERROR!  Disk in drive? ");
    wait_key_or_click();
    wait_buttons_released();
    close_window();
    return Outcome::stop;
}

// The length of a file, when it can be opened and measured.
std::optional<uint64_t> file_length(const std::string& path) {
    DosHandle h = dos_no_handle;
    if (dos_open(path, DosAccess::read, h) != DosError::ok) return std::nullopt;
    DosFile file(h);
    uint64_t size = 0;
    if (dos_seek(h, 0, DosSeek::end, size) != DosError::ok) return std::nullopt;
    return size;
}

enum class Overwrite { yes, skip, stop };

Overwrite ask_overwrite() {
    framed_message(5, 7, 6, 9, " File Exist!  Overwrite? (y/n)");
    uint8_t answer = read_one_of("YN\x1B");
    close_window();
    if (answer == 'N') return Overwrite::skip;
    if (answer == 0x1B) return Overwrite::stop;
    return Overwrite::yes;
}

// Whether a copy over an existing file has room: a source no longer than the file it
// replaces always has; else the free space must hold all of it. No room is said so.
bool room_to_overwrite(const CopyRun& run, const std::string& source, const std::string& target) {
    uint64_t free_bytes = 0;
    if (dos_free_space_of_directory(run.directory, free_bytes) != DosError::ok) {
        beep(tone_error);
        beep(tone_error);
    }
    std::optional<uint64_t> source_size = file_length(source);
    std::optional<uint64_t> target_size = file_length(target);
    if (!source_size || !target_size) {
        beep(tone_error);
        beep(tone_error);
    }
    uint64_t needed = source_size.value_or(0);
    if (needed > target_size.value_or(0) && needed > free_bytes) {
        no_room(run);
        return false;
    }
    return true;
}

enum class Transfer { complete, disk_full, read_failed, write_failed };

Transfer transfer(std::span<uint8_t> buffer, DosHandle from, DosHandle to, DosError& error) {
    for (;;) {
        // A long copy shows its progress line, and a key typed meanwhile is seen before
        // the next file.
        key_waiting();
        std::size_t got = 0;
        error = dos_read(from, buffer, got);
        if (error != DosError::ok) return Transfer::read_failed;
        if (got == 0) return Transfer::complete;
        std::size_t written = 0;
        error = dos_write(to, std::span<const uint8_t>(buffer.data(), got), written);
        if (error != DosError::ok) return Transfer::write_failed;
        if (written < got) return Transfer::disk_full;
        // A short block is not the end: a FIFO delivers what it has, and only a read
        // that gives nothing ends the file.
    }
}

void cannot_copy_to_itself() {
    clear_progress_line();
    put_string_at(2, 3, "Cannot copy file to itself!");
    beep(tone_error);
    delay_hundredths(90);
}

// A moved file whose source cannot be deleted is said so and stays tagged.
Outcome delete_moved_source(CopyRun& run, ListModel& list, const SelectedFile& selected) {
    const FileRef& file = selected.file;
    run.outcome.next = NextStep::rebuild;
    if (dos_delete_file(file.path) == DosError::ok) return Outcome::next_file;
    clear_progress_line();
    put_string_at(2, 3, "File NOT Deleted. " + text_in_field(file.name, progress_room));
    beep(tone_error);
    delay_hundredths(90);
    toggle_file_tag(list, selected); // untagged when its copy was complete
    return Outcome::next_file;
}

// A move done by a rename: the file is untagged as after a copy, and with the New copy
// date setting it carries the time of the move, as a copy would.
Outcome renamed_into_place(CopyRun& run, ListModel& list, const SelectedFile& selected,
                           const std::string& target) {
    if (settings.new_copy_date == 1) static_cast<void>(dos_stamp_now(target));
    toggle_file_tag(list, selected);
    run.outcome.next = NextStep::rebuild;
    return Outcome::next_file;
}

Outcome copy_one_file(CopyRun& run, ListModel& list, const SelectedFile& selected) {
    const FileRef& file = selected.file;
    // The copy takes the source's real name, matched exactly in the destination: an alias
    // there never stands for it.
    std::string target = dos_exact_path(run.directory, file.name);
    progress_message(run.texts->progress + text_in_field(run.destination + file.name, progress_room));

    DosHandle source = dos_no_handle;
    if (DosError e = dos_open(file.path, DosAccess::read, source); e != DosError::ok) {
        // A file that is there but may not be read fails as a read does.
        if (e == DosError::access_denied) return write_error(e);
        return source_not_found(run, e);
    }
    DosFile source_file(source);

    DosIdentity source_id, target_id;
    if (dos_identity(file.path, source_id) == DosError::ok &&
        dos_identity(target, target_id) == DosError::ok && source_id == target_id) {
        cannot_copy_to_itself();
        return Outcome::next_file;
    }
    uint8_t attributes = 0;
    bool overwrite = dos_get_attributes(target, attributes) == DosError::ok;
    if (overwrite) {
        Overwrite answer = ask_overwrite();
        if (answer == Overwrite::skip) return Outcome::next_file;
        if (answer == Overwrite::stop) return Outcome::stop;
    }
    // On one file system the file itself moves: its owner, mode, links and data. Where it
    // cannot (another file system, a file that may not be deleted), it is copied and the
    // source deleted, which reports what fails.
    if (run.mode == CopyMode::move && dos_move_file(file.path, target, overwrite) == DosError::ok)
        return renamed_into_place(run, list, selected, target);
    if (overwrite && !room_to_overwrite(run, file.path, target)) return Outcome::next_file;
    uint16_t time = 0, date = 0;
    // A source whose date cannot be read leaves the copy dated now.
    bool dated = dos_get_file_time(source, time, date) == DosError::ok;

    // The copy is written under a temporary name and takes the target's name only when
    // it is complete: an interrupted copy never leaves a partial file under that name.
    DosStagedFile staged;
    if (DosError e = dos_create_staged(target, staged, source); e != DosError::ok)
        return write_error(e);
    run.outcome.disk_full = false;
    DosError error = DosError::ok;
    Transfer result = transfer(run.buffer, source, staged.handle, error);
    if (result == Transfer::disk_full) {
        dos_discard_staged(staged);
        run.outcome.disk_full = true;
        no_room(run);
        return Outcome::next_file;
    }
    if (result != Transfer::complete) {
        dos_discard_staged(staged); // before the window, which waits for the user
        return write_error(error);
    }
    // A date that does not take leaves the copy, whole, dated now.
    if (settings.new_copy_date != 1 && dated) (void)dos_set_file_time(staged.handle, time, date);
    if (DosError e = dos_commit_staged(staged); e != DosError::ok) return write_error(e);
    source_file.close();

    std::optional<uint64_t> copied = file_length(target);
    bool verified = copied && copied == file_length(file.path);
    toggle_file_tag(list, selected);
    if (run.mode == CopyMode::move && verified) return delete_moved_source(run, list, selected);
    return Outcome::next_file;
}

void copy_loop(CopyRun& run, ListModel& list) {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::window};
    set_window(1, 1, 3, 78);
    current_attr = settings.color_highlight;
    open_window();
    if (is_same_directory(run)) {
        cannot_copy_to_itself();
    } else {
        dos_remove_stale_temporaries(run.directory);
        paint_cell(list, list.view.cursor, settings.color_normal);
        ListRun at;
        for (const SelectedFile& file : selected_files(list)) {
            run_to(list, at, file);
            if (key_waiting() && key_char(read_key()) == 0x1B) break;
            if (copy_one_file(run, list, file) == Outcome::stop) break;
            run_past(at);
        }
        reset_list_colours(list);
    }
    close_window();
}

} // namespace

CopyOutcome copy_move_tagged(ListModel& list, CopyMode mode) {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    CopyRun run{mode, &texts_of(mode), {}, 0, {}, {}};
    settings.copy_mode_active = 1;
    std::string typed;
    if (ask_destination_path(run, typed)) {
        normalise_destination(typed, run);
        copy_loop(run, list);
    }
    set_window(0, 0, 24, 79);
    saved.restore();
    show_cursor_bar(list);
    settings.copy_mode_active = 0;
    draw_top_area(list);
    draw_title_line();
    return run.outcome;
}
