// DOS date and time words: date = (year - 1980) << 9 | month << 5 | day,
// time = hour << 11 | minute << 5 | seconds / 2, in local time.
#include "dosfs/dosfs.h"

#include <ctime>

namespace {

constexpr uint16_t first_date = 1 << 5 | 1; // 1 January 1980
constexpr uint16_t last_date = 127 << 9 | 12 << 5 | 31;
constexpr uint16_t last_time = 23 << 11 | 59 << 5 | 29;

} // namespace

void dos_pack_time(int64_t unix_seconds, uint16_t& time, uint16_t& date) {
    std::time_t seconds = std::time_t(unix_seconds);
    std::tm local{};
    bool known =
        localtime_r(&seconds, &local) != nullptr; // fails only for years an int cannot hold
    int year = known ? local.tm_year + 1900 : (unix_seconds > 0 ? 9999 : 0);
    if (year < 1980) {
        time = 0;
        date = first_date;
        return;
    }
    if (year > 2107) {
        time = last_time;
        date = last_date;
        return;
    }
    date = uint16_t((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    time = uint16_t(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
}

int64_t dos_unpack_time(uint16_t time, uint16_t date) {
    std::tm local{};
    local.tm_year = 80 + (date >> 9);
    local.tm_mon = ((date >> 5) & 0x0F) - 1;
    local.tm_mday = date & 0x1F;
    local.tm_hour = time >> 11;
    local.tm_min = (time >> 5) & 0x3F;
    local.tm_sec = (time & 0x1F) * 2;
    local.tm_isdst = -1;
    return int64_t(std::mktime(&local));
}
