/*
 * Turns numbers, dates and times into text of fixed width. The date and time texts share one set
 * of fields: a read must fill it before date_text_screen, date_text_print or time_text is called,
 * and a later read overwrites what an earlier one left. read_today sets just the date and read_now
 * just the time, so a full stamp of the present needs both. The number functions work from their
 * arguments alone.
 */
#include "core/number_format.h"

#include "platform/clock.h"

namespace {

// The date and time the texts below are made of, as the last read left them.
struct DateFields {
    uint16_t year = 1980;
    uint8_t month = 1;
    uint8_t day = 1;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint16_t time_word = 0; // raw DOS words of the last file read by handle
    uint16_t date_word = 0;
};

DateFields date_fields{};

} // namespace

// Entry 0 prints as blanks, so a date with month 0 keeps the header box aligned.
const std::array<const char*, 13> month_names = {
    "    ", "Jan.", "Feb.", "Mar.", "Apr.", "May ", "June",
    "July", "Aug.", "Sep.", "Oct.", "Nov.", "Dec.",
};

std::string decimal_field(uint32_t value, int width, bool zero_fill) {
    static constexpr uint32_t divisors[] = {10000, 1000, 100, 10, 1};
    width = width < 1 ? 1 : (width > 5 ? 5 : width);
    value %= 100000;
    std::string s;
    bool significant = zero_fill;
    // Starting at the field's own first divisor drops the higher digits before they can count as
    // significant: 1005 in width 3 gives two blanks and a 5.
    for (int i = 5 - width; i < 5; ++i) {
        uint32_t digit = (value / divisors[i]) % 10;
        if (digit != 0) significant = true;
        s += significant ? char('0' + digit) : ' ';
    }
    return s;
}

std::string count_field(uint64_t value, int width) {
    std::string digits = std::to_string(value);
    if (digits.size() < std::size_t(width))
        digits.insert(0, std::size_t(width) - digits.size(), ' ');
    return digits;
}

std::string split_number_field(uint64_t value, int high_width) {
    uint64_t limit = 1;
    for (int i = 0; i < high_width + 4; ++i) limit *= 10;
    // With high_width 2 the limit is 1000000, so 123456 splits into 12 and 3456. For 42 the upper
    // part is blank but the lower keeps its zeros: "  0042".
    if (value < limit) {
        return decimal_field(uint32_t(value / 10000), high_width) +
               decimal_field(uint32_t(value % 10000), 4, true);
    }
    // Too large for the digits: a whole number of a larger unit, right-aligned.
    static constexpr const char* units[] = {"K", "M", "G", "T", "P", "E"};
    int width = high_width + 4;
    double scaled = double(value);
    for (const char* unit : units) {
        // The first unit whose rounded number and letter fit is taken: in six columns 1000000 is
        // 976.56 K, written "  977K".
        scaled /= 1024.0;
        std::string number = std::to_string(uint64_t(scaled + 0.5));
        if (int(number.size()) + 1 <= width)
            return std::string(std::size_t(width) - number.size() - 1, ' ') + number + unit;
    }
    return std::string(std::size_t(width), '*');
}

namespace {

std::string month_day_year(uint8_t month) {
    // The month indexes the table directly, so callers must have refused anything above 12.
    std::string s(month_names[month], 4);
    s += ' ';
    s += decimal_field(date_fields.day, 2);
    s += ' ';
    s += decimal_field(date_fields.year % 10000, 4, true);
    s += ' ';
    return s;
}

} // namespace

std::string date_text_screen() {
    if (date_fields.month == 0 || date_fields.month > 12) return "BOGUS DATE!";
    return month_day_year(date_fields.month);
}

std::string date_text_print() {
    if (date_fields.month > 12) return "BOGUS DATE   ";
    return month_day_year(date_fields.month);
}

std::string time_text() {
    unsigned hour = date_fields.hour;
    bool pm = hour >= 12;
    // pm was taken before the hour is reduced, so 12 stays 12 PM, 0 becomes 12 AM and 13 becomes 1
    // PM.
    if (hour > 12) hour -= 12;
    if (hour == 0) hour = 12;
    std::string s = " ";
    s += decimal_field(hour, 2);
    s += ':';
    s += decimal_field(date_fields.minute, 2, true);
    s += pm ? " PM" : " AM";
    return s;
}

void read_today() {
    DosDate d = clock_date();
    date_fields.year = d.year;
    date_fields.month = d.month;
    date_fields.day = d.day;
}

void read_now() {
    DosTime t = clock_time();
    date_fields.hour = t.hour;
    date_fields.minute = t.minute;
}

void unpack_date_words(uint16_t time_word, uint16_t date_word) {
    date_fields.time_word = time_word;
    date_fields.date_word = date_word;
    // The word 0x18A5 unpacks to day 5, month 5, year 1980 + 12. Four bits of month can also hold
    // 0 or 13 to 15, hence the checks in the text functions.
    date_fields.day = uint8_t(date_word & 0x1F);
    date_fields.month = uint8_t((date_word >> 5) & 0x0F);
    date_fields.year = uint16_t(1980 + (date_word >> 9));
    // 0x48A0 gives 9:05; the low five bits, the seconds, are not unpacked.
    date_fields.hour = uint8_t(time_word >> 11);
    date_fields.minute = uint8_t((time_word >> 5) & 0x3F);
}

bool read_file_date_time(DosHandle handle) {
    uint16_t time = 0, date = 0;
    // On failure the fields keep the previous date and time, so the caller must heed the false.
    if (dos_get_file_time(handle, time, date) != DosError::ok) return false;
    unpack_date_words(time, date);
    return true;
}

void number_format_reset_state() {
    date_fields = DateFields{};
}
