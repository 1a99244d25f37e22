/*
 * Decides whether a text file is read as UTF-8 or as code page 437. A fixed choice in the settings
 * is resolved without opening the file; otherwise up to 1 MiB is fed to a probe in chunks.
 */
#include "core/file_encoding.h"

#include "core/settings.h"

#include <array>

namespace {

constexpr std::size_t probe_chunk = 16384;

} // namespace

TextEncoding detect_file_encoding(DosHandle file) {
    std::array<uint8_t, probe_chunk> chunk{};
    EncodingProbe probe;
    uint64_t position = 0;
    bool whole = false;
    if (dos_seek(file, 0, DosSeek::start, position) != DosError::ok) return TextEncoding::cp437;
    for (std::size_t taken = 0; taken < encoding_sample_size && !probe.invalid;) {
        std::size_t got = 0;
        if (dos_read(file, chunk, got) != DosError::ok) break;
        probe_feed(probe, std::span<const uint8_t>(chunk.data(), got));
        taken += got;
        // A short read marks the end of the file. A file of exactly 16384 bytes needs a second
        // read, of 0 bytes, to count as whole.
        if (got < chunk.size()) {
            whole = true;
            break;
        }
    }
    // A caller that goes on reading this handle expects byte 0 next; a failed seek does not change
    // the result.
    [[maybe_unused]] DosError rewound = dos_seek(file, 0, DosSeek::start, position);
    return probe_result(probe, whole);
}

EncodingChoice current_encoding_choice() {
    return encoding_choice_of(settings.text_encoding);
}

TextEncoding chosen_encoding(TextEncoding detected) {
    return resolve_encoding(current_encoding_choice(), detected);
}

TextEncoding file_text_encoding(std::string_view dos_path) {
    EncodingChoice choice = current_encoding_choice();
    if (choice != EncodingChoice::automatic) return resolve_encoding(choice, TextEncoding::cp437);
    DosHandle handle = dos_no_handle;
    if (dos_open(dos_path, DosAccess::read, handle) != DosError::ok) return TextEncoding::cp437;
    DosFile file(handle);
    return detect_file_encoding(handle);
}

std::string_view encoding_label(TextEncoding encoding) {
    return encoding == TextEncoding::utf8 ? "UTF-8" : "CP437";
}
