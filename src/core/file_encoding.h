// How a text file is read: the user's choice from the settings, or, when that is
// automatic, what the file's first MiB holds.
#pragma once

#include "core/utf8.h"
#include "dosfs/dosfs.h"

#include <cstddef>
#include <string_view>

// Detection looks no further than this into a file, so opening a file of any size costs
// the same; a broken sequence further on shows as substitutes.
constexpr std::size_t encoding_sample_size = std::size_t(1) << 20;

// What the open file's first bytes say; the file is left positioned at its start.
[[nodiscard]] TextEncoding detect_file_encoding(DosHandle file);
// The encoding the file at `dos_path` is read as under settings.text_encoding
// (code page 437 when it cannot be opened).
[[nodiscard]] TextEncoding file_text_encoding(std::string_view dos_path);
[[nodiscard]] TextEncoding chosen_encoding(TextEncoding detected);
[[nodiscard]] EncodingChoice current_encoding_choice();
// The five-character label of an encoding: "UTF-8" or "CP437".
[[nodiscard]] std::string_view encoding_label(TextEncoding encoding);
