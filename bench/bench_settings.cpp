// Writes a settings file of the built-in values with the title screen off, so that a
// measured start goes straight to the main screen.
//
//   bench_settings FILE
#include "core/settings.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    SettingsRecord record = default_settings();
    record.title_screen_mode = 0;
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    bool ok = std::fwrite(settings_bytes(record), 1, settings_record_size, f) == settings_record_size;
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
