/*
 * Checks the text made from numbers, dates and times against tables of exact strings, padding
 * included. The number functions return their text from their arguments, while the date and time
 * ones read what unpack_date_words stored just before, so that call has to come first.
 */
#include "core/number_format.h"
#include "test_support.h"

// A 0 is left blank unless zero filled, and a number too wide loses its leading digits: 42 in one
// column gives 2.
TEST(NumberFormat, DecimalFields) {
    struct Case {
        uint32_t value;
        int width;
        bool zero_fill;
        const char* text;
    } cases[] = {
        {0, 4, false, "    "}, {0, 4, true, "0000"}, {123, 4, true, "0123"}, {5, 2, false, " 5"},
        {5, 2, true, "05"},     {1992, 4, true, "1992"}, {65535, 5, false, "65535"}, {42, 1, false, "2"},
        {100, 5, false, "  100"},
    };
    for (const Case& c : cases) EXPECT_EQ(decimal_field(c.value, c.width, c.zero_fill), c.text) << c.value;
}

// The last four digits get a field of their own: 1234567 is " 123" and "4567". A value too long
// for both fields is divided by 1024 until it fits: 100000000 becomes 97656K, and 5 << 40 goes on
// to 5242880M.
TEST(NumberFormat, SplitNumbersOfTheScreen) {
    struct Case {
        uint64_t value;
        int high_width;
        const char* text;
    } cases[] = {
        {123, 4, "    0123"},
        {1234567, 4, " 1234567"},
        {123, 5, "     0123"},
        {655360000, 5, "655360000"},
        {999999999, 5, "999999999"},
        {99999999, 4, "99999999"},
        {100000000, 4, "  97656K"},
        {uint64_t(56908316672), 4, "  54272M"},
        {uint64_t(5) << 40, 5, " 5242880M"},
    };
    for (const Case& c : cases) EXPECT_EQ(split_number_field(c.value, c.high_width), c.text) << c.value;
}

// The words are packed as DOS does: years since 1980, month and day; hour and minute. Month 0 is
// bogus on the screen but prints as blanks.
TEST(NumberFormat, DatesAndTimes) {
    struct Case {
        uint16_t date_word, time_word;
        const char* screen_date;
        const char* print_date;
        const char* time;
    } cases[] = {
        {uint16_t((12 << 9) | (1 << 5) | 5), uint16_t((9 << 11) | (5 << 5)), "Jan.  5 1992 ", "Jan.  5 1992 ", "  9:05 AM"},
        {uint16_t((12 << 9) | (1 << 5) | 5), uint16_t((0 << 11) | (30 << 5)), "Jan.  5 1992 ", "Jan.  5 1992 ", " 12:30 AM"},
        {uint16_t((12 << 9) | (1 << 5) | 5), uint16_t((12 << 11)), "Jan.  5 1992 ", "Jan.  5 1992 ", " 12:00 PM"},
        {uint16_t((45 << 9) | (5 << 5) | 31), uint16_t((23 << 11) | (31 << 5)), "May  31 2025 ", "May  31 2025 ", " 11:31 PM"},
        {uint16_t((100 << 9) | (12 << 5) | 1), uint16_t(13 << 11), "Dec.  1 2080 ", "Dec.  1 2080 ", "  1:00 PM"},
        {uint16_t((12 << 9) | (13 << 5) | 1), 0, "BOGUS DATE!", "BOGUS DATE   ", " 12:00 AM"},
        {uint16_t((12 << 9) | (0 << 5) | 1), 0, "BOGUS DATE!", "      1 1992 ", " 12:00 AM"},
    };
    for (const Case& c : cases) {
        unpack_date_words(c.time_word, c.date_word);
        EXPECT_EQ(date_text_screen(), c.screen_date);
        EXPECT_EQ(date_text_print(), c.print_date);
        EXPECT_EQ(time_text(), c.time);
    }
}

// Unlike decimal_field, which cuts, 100000 in five columns grows to six.
TEST(CountField, RightAlignedAndNeverCut) {
    struct Case {
        uint64_t value;
        const char* text;
    } cases[] = {{1, "    1"}, {99999, "99999"}, {100000, "100000"}, {4294967296u, "4294967296"}};
    for (const Case& c : cases) EXPECT_EQ(count_field(c.value, 5), c.text) << c.value;
}
