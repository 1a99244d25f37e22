// The settings record: all user preferences in one 362-byte block that is also, byte
// for byte, the settings file velk6.dat (colour) or velk6.mon (monochrome).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

static_assert(std::endian::native == std::endian::little, "the record holds little-endian words");

constexpr std::size_t settings_record_size = 362;
constexpr std::size_t printer_code_slot_size = 11;
constexpr std::size_t printer_code_slots = 8;
constexpr uint8_t printer_code_end = 0xFF;

using PrinterCode = std::array<uint8_t, printer_code_slot_size>;

// Slot numbers of the printer code set (slot 4 is not used).
enum PrinterCodeSlot : uint8_t {
    slot_init = 0,
    slot_formfeed = 1,
    slot_special = 2,
    slot_unused = 3,
    slot_pica = 4,
    slot_compress = 5,
    slot_nlq = 6,
    slot_end = 7,
};

using PrinterCodeSet = std::array<PrinterCode, printer_code_slots>;

// The three numbers stored for the output name, by output_device_kind.
constexpr uint16_t output_name_ref_lpt1 = 0xC8D8;
constexpr uint16_t output_name_ref_lpt2 = 0xC8D3;
constexpr uint16_t output_name_ref_named = 0x1251;

constexpr std::size_t output_device_name_capacity = 40;

#pragma pack(push, 1)
struct SettingsRecord {
    uint8_t color_normal;
    uint8_t color_highlight;
    uint8_t color_mark;
    uint8_t color_cursor;
    uint8_t color_today;
    uint8_t header_off;
    uint8_t print_mode;
    uint8_t unused_7;
    std::array<char, 68> search_pattern;
    uint8_t unused_76;
    uint16_t viewer_bar_text;
    std::array<uint8_t, 2> unused_79;
    std::array<uint8_t, 12> box_chars;
    uint8_t box_translate;
    uint8_t auto_tag_advance;
    uint8_t sound_off;
    PrinterCodeSet printer_codes;
    std::array<uint8_t, 2> unused_184;
    uint8_t send_pica;
    uint8_t send_nlq;
    uint8_t compress_on;
    uint8_t filter_controls;
    uint8_t mouse_buttons_swapped;
    uint8_t line_numbers;
    uint8_t mouse_scroll_speed;
    uint8_t new_copy_date;
    uint8_t send_special;
    // How text files are read (EncodingChoice: 0 automatic, 1 code page 437, 2 UTF-8). The
    // byte is one the record leaves unused and other writers keep at 0, so their files
    // read as automatic.
    uint8_t text_encoding;
    std::array<uint8_t, 2> unused_196;
    uint16_t sort_key_length;
    uint16_t sort_key_offset;
    uint16_t sort_second_key_offset;
    uint8_t sort_mode;
    uint16_t sort_message_ref;
    uint16_t page_length;
    uint16_t skip_lines;
    uint16_t body_lines;
    uint8_t title_screen_mode;
    uint8_t unused_214;
    uint8_t clear_screen_at_exit;
    std::array<uint8_t, 82> unused_216;
    uint16_t left_margin;
    uint16_t right_margin;
    uint16_t compress_right_margin;
    uint8_t smart_mode;
    uint16_t compress_left_margin;
    uint8_t trim_leading;
    uint8_t linefeed_strip;
    uint16_t output_name_ref;
    uint8_t output_device_kind;
    uint8_t redirect_strip_codes;
    uint8_t single_sheet;
    uint8_t snow_check;
    uint8_t copy_mode_active;
    uint8_t mouse_pointer_attr;
    uint8_t mouse_pointer_char;
    uint8_t output_device_name_max;
    uint8_t output_device_name_length;
    std::array<char, output_device_name_capacity + 1> output_device_name;
    uint8_t delete_left_margin;
};
#pragma pack(pop)

static_assert(sizeof(SettingsRecord) == settings_record_size);
static_assert(offsetof(SettingsRecord, print_mode) == 6);
static_assert(offsetof(SettingsRecord, search_pattern) == 8);
static_assert(offsetof(SettingsRecord, unused_76) == 76);
static_assert(offsetof(SettingsRecord, viewer_bar_text) == 77);
static_assert(offsetof(SettingsRecord, box_chars) == 81);
static_assert(offsetof(SettingsRecord, box_translate) == 93);
static_assert(offsetof(SettingsRecord, sound_off) == 95);
static_assert(offsetof(SettingsRecord, printer_codes) == 96);
static_assert(offsetof(SettingsRecord, unused_184) == 184);
static_assert(offsetof(SettingsRecord, send_pica) == 186);
static_assert(offsetof(SettingsRecord, mouse_scroll_speed) == 192);
static_assert(offsetof(SettingsRecord, send_special) == 194);
static_assert(offsetof(SettingsRecord, text_encoding) == 195);
static_assert(offsetof(SettingsRecord, sort_key_length) == 198);
static_assert(offsetof(SettingsRecord, sort_key_offset) == 200);
static_assert(offsetof(SettingsRecord, sort_second_key_offset) == 202);
static_assert(offsetof(SettingsRecord, sort_mode) == 204);
static_assert(offsetof(SettingsRecord, sort_message_ref) == 205);
static_assert(offsetof(SettingsRecord, page_length) == 207);
static_assert(offsetof(SettingsRecord, skip_lines) == 209);
static_assert(offsetof(SettingsRecord, body_lines) == 211);
static_assert(offsetof(SettingsRecord, title_screen_mode) == 213);
static_assert(offsetof(SettingsRecord, clear_screen_at_exit) == 215);
static_assert(offsetof(SettingsRecord, unused_216) == 216);
static_assert(offsetof(SettingsRecord, left_margin) == 298);
static_assert(offsetof(SettingsRecord, right_margin) == 300);
static_assert(offsetof(SettingsRecord, compress_right_margin) == 302);
static_assert(offsetof(SettingsRecord, smart_mode) == 304);
static_assert(offsetof(SettingsRecord, compress_left_margin) == 305);
static_assert(offsetof(SettingsRecord, trim_leading) == 307);
static_assert(offsetof(SettingsRecord, linefeed_strip) == 308);
static_assert(offsetof(SettingsRecord, output_name_ref) == 309);
static_assert(offsetof(SettingsRecord, output_device_kind) == 311);
static_assert(offsetof(SettingsRecord, redirect_strip_codes) == 312);
static_assert(offsetof(SettingsRecord, single_sheet) == 313);
static_assert(offsetof(SettingsRecord, snow_check) == 314);
static_assert(offsetof(SettingsRecord, copy_mode_active) == 315);
static_assert(offsetof(SettingsRecord, mouse_pointer_attr) == 316);
static_assert(offsetof(SettingsRecord, mouse_pointer_char) == 317);
static_assert(offsetof(SettingsRecord, output_device_name_max) == 318);
static_assert(offsetof(SettingsRecord, output_device_name_length) == 319);
static_assert(offsetof(SettingsRecord, output_device_name) == 320);
static_assert(offsetof(SettingsRecord, delete_left_margin) == 361);

extern SettingsRecord settings;

// The built-in record the program starts with when there is no file.
SettingsRecord default_settings();
// The built-in margins and page layout (the margins screen's R puts them back): margins,
// smart mode, line-feed and leading-blank stripping, page, body and skip lines.
void set_default_margins(SettingsRecord& record);
// Back to the state at start: the built-in record.
void settings_reset_state();

// The path of the settings file is kept with the start state (core/start_state.h).
// From the value of VELKDATA (empty when it is not set) and the display kind. The variable
// itself is read, not the first "VELKDATA" anywhere in the environment (the end of PWD
// after cd ~/VELKDATA, say).
std::string settings_path_for(std::string_view velkdata, bool colour_display);
void build_settings_path();
// A path without a directory (no VELKDATA) is fixed to the start directory, given as
// DOS gives it with a leading backslash, so the save at exit goes there wherever the
// user went meanwhile, even if that directory is gone.
void anchor_settings_path(uint8_t drive, const std::string& directory);
// The directory of the user's settings: $XDG_CONFIG_HOME/tavrel, else ~/.config/tavrel
// (a relative XDG_CONFIG_HOME counts as not set); empty without a home directory.
std::string user_settings_directory(std::string_view xdg_config_home, std::string_view home);
// Where the settings file lies without VELKDATA: the start directory when a settings file
// (velk6.dat or velk6.mon) is there already, so that a set-up of old keeps working, else
// the user's settings directory, made when the settings are first saved.
void place_settings_path(uint8_t drive, const std::string& start_directory);
// The directory of the settings file, as the file services take it wherever the current
// drive is, ending in a separator (empty for the current directory). The program's other
// files of its own lie beside the settings file.
std::string settings_directory();
[[nodiscard]] bool load_settings();
// A missing directory of the path is made, unless it is the start directory (which was
// there at start). A failure is kept in start_state with its cause.
[[nodiscard]] bool save_settings();
// When every colour that draws text has its foreground equal to its background (a record
// of all 00h or all FFh), the five colours become the defaults; true when they did.
[[nodiscard]] bool repair_invisible_colours(SettingsRecord& record);

// The record's bytes, as the file holds them.
uint8_t* settings_bytes(SettingsRecord& record);
