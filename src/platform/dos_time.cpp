/*
 * Packs local time into a 32-bit stamp, date in the high half and time in the low, and splits it
 * again.
 */
#include "platform/dos_time.h"

#include <cstdlib>
#include <time.h>

namespace bw {

void settleLocalTimeZone() {
    if (!std::getenv("TZ")) setenv("TZ", ":/etc/localtime", 0);
    tzset();
}

uint32_t packDosTime(std::time_t t) {
    std::tm tm{};
    // A time that cannot be converted gets the 1980 stamp too.
    if (!localtime_r(&t, &tm) || tm.tm_year < 80) return (1u << 5 | 1u) << 16;
    int year = tm.tm_year + 1900 - 1980;
    // The year has seven bits, so 2107 is the last.
    if (year > 127) year = 127;
    uint32_t date = static_cast<uint32_t>(year << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    // Seconds have five bits: 59 packs as 29 and unpacks as 58.
    uint32_t time = static_cast<uint32_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    return date << 16 | time;
}

DosTime unpackDosTime(uint32_t stamp) {
    uint32_t date = stamp >> 16, time = stamp & 0xFFFF;
    return {static_cast<int>(1980 + (date >> 9)), static_cast<int>((date >> 5) & 15),
            static_cast<int>(date & 31),          static_cast<int>(time >> 11),
            static_cast<int>((time >> 5) & 63),   static_cast<int>((time & 31) * 2)};
}

} // namespace bw
