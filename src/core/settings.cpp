/*
 * Holds the record of preferences, builds its defaults and settles which file it is loaded from
 * and saved to. The path is kept in start_state and takes shape in order: build_settings_path
 * first, then place_settings_path, which acts only when VELKDATA gave no directory. Loading and
 * saving use the path as it stands when they are called, so both belong after these steps. The
 * file is the record's bytes without conversion, so moving a field changes the file format.
 */
#include "core/settings.h"

#include "core/start_state.h"
#include "dosfs/dosfs.h"
#include "platform/system.h"

#include <cstring>

SettingsRecord settings = default_settings();

namespace {

// The unused tail of a slot is filled with end marks: {12} is stored as 0Ch and ten bytes of FFh.
// A list may have at most ten bytes if an end mark is to remain.
void set_code(PrinterCode& slot, std::initializer_list<uint8_t> bytes) {
    slot.fill(printer_code_end);
    std::size_t i = 0;
    for (uint8_t b : bytes) slot[i++] = b;
}

constexpr std::string_view colour_file_name = "velk6.dat";
constexpr std::string_view mono_file_name = "velk6.mon";

// The length of the directory part of a path: up to its last separator, or its drive.
std::size_t directory_length(std::string_view path) {
    // The separator counts as part of the directory: "C:\DIR\velk6.dat" gives 7, "D:velk6.dat"
    // gives 2 and "velk6.dat" gives 0, the sign that no place was named.
    std::size_t last = path.find_last_of("\\/");
    if (last != std::string_view::npos) return last + 1;
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

// A path from the root of the file system ("/home/ann") names the same place whichever
// drive is current when it is taken on C:, the drive of "/".
std::string from_any_drive(std::string_view path) {
    std::string out = path.starts_with('/') ? "C:" : "";
    return out.append(path);
}

// A path of "/" alone becomes empty, so the "/.config/tavrel" added to it still begins with a
// single slash.
std::string without_trailing_separators(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    return std::string(path);
}

uint16_t output_name_ref_for(uint8_t kind) {
    switch (kind) {
    case 0: return output_name_ref_lpt1;
    case 1: return output_name_ref_lpt2;
    default: return output_name_ref_named;
    }
}

} // namespace

void set_default_margins(SettingsRecord& r) {
    r.left_margin = 0;
    r.compress_left_margin = 0;
    r.right_margin = 80;
    r.compress_right_margin = 132;
    r.smart_mode = 1;
    r.linefeed_strip = 0;
    // The 58 body lines and 8 skipped lines add up to the 66 of the page; change them together.
    r.body_lines = 58;
    r.page_length = 66;
    r.skip_lines = 8;
    r.delete_left_margin = 0;
    r.trim_leading = 0;
}

SettingsRecord default_settings() {
    // Everything starts as zero, so a field not set below is 0, and the texts copied in without a
    // terminator are followed by zeros.
    SettingsRecord r{};
    r.color_normal = 0x07;
    r.color_highlight = 0x31;
    r.color_mark = 0x1F;
    r.color_cursor = 0x6E;
    r.color_today = 0x09;
    r.header_off = 1;
    std::memcpy(r.search_pattern.data(), "*.*", 3);
    r.unused_76 = 0x07;
    const uint8_t box[12] = {'+', '+', '+', '+', '+', '|', '-', '+', '+', '+', '+', '#'};
    std::memcpy(r.box_chars.data(), box, sizeof box);
    // Zero is not the end mark, so even the slots without a code have to be filled.
    for (PrinterCode& slot : r.printer_codes) slot.fill(printer_code_end);
    set_code(r.printer_codes[slot_formfeed], {12});
    r.unused_184 = {66, 0};
    r.mouse_scroll_speed = 80;
    r.sort_key_length = 8;
    set_default_margins(r);
    r.title_screen_mode = 1;
    r.unused_214 = 3;
    r.output_name_ref = output_name_ref_lpt1;
    r.redirect_strip_codes = 1;
    r.mouse_pointer_attr = 0x4E;
    r.mouse_pointer_char = 0x08;
    r.output_device_name_max = 40;
    // Must agree with the number of characters copied into the name below.
    r.output_device_name_length = 3;
    std::memcpy(r.output_device_name.data(), "prn", 3);
    return r;
}

void settings_reset_state() {
    settings = default_settings();
}

// The pointer leads into the record itself, so load_settings fills the live settings through it.
uint8_t* settings_bytes(SettingsRecord& record) { return reinterpret_cast<uint8_t*>(&record); }

// With a colour display "C:\CFG" gives "C:\CFG\velk6.dat". An empty value gives the bare file
// name, which is how place_settings_path later knows that it has to choose a directory.
std::string settings_path_for(std::string_view velkdata, bool colour) {
    // The whole value: a longer one cut short would name another directory.
    std::string path(velkdata.substr(0, velkdata.find_first_of("\r\n")));
    // "/" separates directories here as well as "\".
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += colour ? colour_file_name : mono_file_name;
    return path;
}

void build_settings_path() {
    start_state.settings_path = settings_path_for(environment_value("VELKDATA"), colour_display());
    start_state.settings_path_anchored = false;
}

void anchor_settings_path(uint8_t drive, const std::string& directory) {
    if (start_state.settings_path.find_first_of("\\/:") != std::string::npos) return;
    // Drive 2 with "\WORK" gives "C:\WORK\velk6.dat". The root, "\", already ends in a separator
    // and gets no second one.
    std::string anchored(1, char('A' + drive));
    anchored += ':';
    anchored += directory;
    if (anchored.back() != '\\' && anchored.back() != '/') anchored += '\\';
    start_state.settings_path = anchored + start_state.settings_path;
    start_state.settings_path_anchored = true;
}

std::string user_settings_directory(std::string_view xdg_config_home, std::string_view home) {
    if (xdg_config_home.starts_with('/'))
        return without_trailing_separators(xdg_config_home) + "/tavrel";
    if (home.starts_with('/')) return without_trailing_separators(home) + "/.config/tavrel";
    return {};
}

void place_settings_path(uint8_t drive, const std::string& start_directory) {
    // This is a reference, so after anchor_settings_path it shows the anchored path, from which
    // the start directory is then cut.
    const std::string& path = start_state.settings_path;
    if (directory_length(path) != 0) return; // VELKDATA named the directory
    anchor_settings_path(drive, start_directory);
    std::string start = path.substr(0, directory_length(path));
    // Either file counts, whatever the display: a start directory holding only the monochrome file
    // is still used on a colour display.
    if (dos_entry_exists(start + std::string(colour_file_name)) ||
        dos_entry_exists(start + std::string(mono_file_name)))
        return;
    std::string user =
        user_settings_directory(environment_value("XDG_CONFIG_HOME"), user_home_directory());
    // Without a home directory the path stays anchored to the start directory.
    if (user.empty()) return;
    start_state.settings_path = settings_path_for(user, colour_display());
    // The path no longer lies in the start directory, so save_settings may now make the directory.
    start_state.settings_path_anchored = false;
}

std::string settings_directory() {
    std::string_view path = start_state.settings_path;
    return from_any_drive(path.substr(0, directory_length(path)));
}

bool repair_invisible_colours(SettingsRecord& record) {
    const uint8_t colours[] = {record.color_normal, record.color_highlight, record.color_mark,
                               record.color_cursor, record.color_today};
    // The low half is the foreground and the high half the background. One readable colour is
    // enough to leave the record alone: 07h compares 7 with 0 and returns false, even if another
    // of the five is invisible.
    for (uint8_t attr : colours)
        if ((attr & 0x0F) != (attr >> 4)) return false;
    SettingsRecord defaults = default_settings();
    record.color_normal = defaults.color_normal;
    record.color_highlight = defaults.color_highlight;
    record.color_mark = defaults.color_mark;
    record.color_cursor = defaults.color_cursor;
    record.color_today = defaults.color_today;
    return true;
}

namespace {

std::string settings_file_path() {
    const std::string& path = start_state.settings_path;
    // The directory may have gained "C:" in front, so the name is cut from the stored path by that
    // path's own length: "/cfg\velk6.dat" becomes "C:/cfg\velk6.dat".
    return settings_directory() + path.substr(directory_length(path));
}

} // namespace

bool load_settings() {
    std::size_t count = 0;
    // The number of bytes read is not passed on, and the colours are not repaired here; a caller
    // that wants that calls repair_invisible_colours afterwards.
    return dos_read_own_file_start(settings_file_path(),
                                   {settings_bytes(settings), settings_record_size}, count);
}

bool save_settings() {
    // select_next_device changes only the kind, so the number stored for the name is brought into
    // line here, before the bytes are written.
    settings.output_name_ref = output_name_ref_for(settings.output_device_kind);
    MissingDirectories missing =
        start_state.settings_path_anchored ? MissingDirectories::fail : MissingDirectories::make;
    int error = 0;
    ReplaceResult result = dos_replace_file(
        settings_file_path(), {settings_bytes(settings), settings_record_size}, missing, &error);
    if (!replace_succeeded(result)) {
        // The cause is kept besides the false returned, so it can still be told after the call; a
        // later successful save does not clear it here.
        start_state.settings_save_failed = true;
        start_state.settings_save_result = result;
        start_state.settings_save_error = error;
        return false;
    }
    return true;
}
