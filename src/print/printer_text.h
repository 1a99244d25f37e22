// UTF-8 text on its way to a printer that takes code page 437: each character becomes the
// byte code page 437 has for it, or its stand-in (cp437_byte_for); a wide character
// takes "??" so that lines keep the columns the screen gives them; combining marks go
// with nothing; every byte that is not part of a character is a '?'. The text is given
// in pieces of any size and the result does not depend on where they are cut.
#pragma once

#include "core/utf8.h"

#include <cstddef>
#include <cstdint>
#include <span>

struct Cp437Transcoder {
    Utf8Decoder decoder;
};

// Writes the printer bytes of the next piece into `out`, which has room for as many
// bytes as the piece and transcode_slack more (the bytes of a sequence begun in the
// previous piece); returns how many it wrote.
constexpr std::size_t transcode_slack = 3;
std::size_t transcode_to_cp437(Cp437Transcoder& t, std::span<const uint8_t> piece, uint8_t* out);
// The '?' of each byte of a sequence the text ended in; returns how many (at most 3).
std::size_t finish_cp437(Cp437Transcoder& t, uint8_t* out);
