// Characters beyond code page 437 on the screen: a decoded character in one cell, or two
// for a wide one, combining marks on the cell of their base, and host names shown
// decoded. Characters code page 437 has are written as their byte, as put_char does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Writes `ch` at output_offset in current_attr and moves output_offset past it; returns
// the columns taken (1, or 2 for a wide character).
int put_unicode_char(char32_t ch);
// Adds a combining mark to the cell before output_offset (the one just written).
void put_combining_mark(char32_t mark);
// The cell for a byte that is not part of any UTF-8 character.
void put_substitute();

// Columns host text takes when shown: decoded when it is valid UTF-8, else byte by byte.
[[nodiscard]] std::size_t host_text_columns(std::string_view text);
// Host text (a file or directory name) at the text cursor, decoded when it is valid
// UTF-8, in a field of `room` columns (0: any width): a longer text shows its first
// room - 1 columns and a closing 0xAF. The cursor ends after the text.
void put_host_text(std::string_view text, std::size_t room);
// Host text over at most `rows` rows of `width` columns from (row, col), each row filled
// before the next; text that does not fit ends the last row with a closing 0xAF.
void put_host_text_rows(std::string_view text, uint8_t row, uint8_t col, std::size_t width,
                        std::size_t rows);
// The last `columns` columns of host text at the text cursor.
void put_host_text_tail(std::string_view text, std::size_t columns);
