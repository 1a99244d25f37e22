// Facts fixed at start-up that the rest of the program reads, in one record.
#pragma once

#include "dosfs/dosfs.h"
#include "platform/clock.h"

#include <cstdint>
#include <string>

constexpr uint16_t colour_video_segment = 0xB800;
constexpr uint16_t mono_video_segment = 0xB000;
constexpr uint8_t adapter_unknown = 0;

struct DisplayInfo {
    uint16_t video_segment = colour_video_segment;
    uint16_t crt_status_port = 0x3DA;
    uint8_t adapter_kind = adapter_unknown;
};

struct StartState {
    DisplayInfo display{};
    uint8_t dos_major = 0;
    uint8_t dos_minor = 0;
    uint8_t start_drive = 2;
    std::string start_directory = "\\"; // a backslash, then the directory as DOS gives it
    DosDate start_date{};
    DosDate today{};                    // the date of this run, for headers and today's marks
    DosTime start_time{};
    // The settings path as DOS names it (drive, backslashes); see build_settings_path and
    // place_settings_path.
    std::string settings_path;
    // Whether the path was fixed to the start directory (VELKDATA absent or empty, and a
    // settings file there).
    bool settings_path_anchored = false;
    bool settings_save_failed = false;
    ReplaceResult settings_save_result = ReplaceResult::replaced; // why the save failed
    int settings_save_error = 0; // the system's error number for it
};

extern StartState start_state;

// Back to the state at start: nothing known yet.
void start_state_reset_state();

inline bool colour_display() {
    return start_state.display.video_segment == colour_video_segment;
}
