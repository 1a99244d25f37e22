/*
 * Copies flags, margins and page sizes from the settings record, and builds two byte arrays from
 * it: the translation table and the form feed code.
 */
#include "print/formatter_options.h"

#include "core/translate.h"

FormatterOptions formatter_options(const SettingsRecord& s) {
    FormatterOptions o;
    // Keeps the low two bits, so a stored 6 becomes mode 2.
    o.print_mode = uint8_t(s.print_mode & 3);
    o.header = s.header_off == 0;
    o.line_numbers = s.line_numbers != 0;
    o.filter_controls = s.filter_controls != 0;
    o.box_translate = s.box_translate != 0;
    // Filled even when box_translate is off; the counter is wider than a byte because it must
    // reach 256 to end the loop.
    for (std::size_t b = 0; b < o.translation.size(); ++b)
        o.translation[b] = translate_char(uint8_t(b), s.box_chars);
    bool compress = s.compress_on != 0;
    o.left_margin = compress ? s.compress_left_margin : s.left_margin;
    o.right_margin = compress ? s.compress_right_margin : s.right_margin;
    o.page_length = s.page_length;
    o.body_lines = s.body_lines;
    o.smart_mode = s.smart_mode != 0;
    o.linefeed_strip = s.linefeed_strip != 0;
    o.trim_leading = s.trim_leading != 0;
    o.delete_left_margin = s.delete_left_margin != 0;
    o.page_end_marks = s.single_sheet != 0;
    const PrinterCode& code = s.printer_codes[slot_formfeed];
    // Replaces the default length of 1; a code that starts with the end marker leaves 0, and one
    // without a marker stops at 9 bytes.
    o.form_feed_length = 0;
    for (std::size_t i = 0; i < o.form_feed_code.size() && code[i] != printer_code_end; ++i)
        o.form_feed_code[o.form_feed_length++] = code[i];
    return o;
}
