/*
 * Packs Unix times into 32-bit DOS times and unpacks them again, then checks the position of the
 * date fields with values put together by hand. The round trip alone would not notice fields
 * packed and unpacked at the same wrong place.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/dos_time.h"

namespace bw {
namespace {

std::time_t utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC whatever the time zone is. tm counts years from 1900 and
    // months from 0.
    return timegm(&tm);
}

TEST(DosTime, PacksLocalTimeTheDosWayAndBack) {
    // Packing uses local time, so the zone is fixed to make it equal to the UTC values below.
    // tzset makes the change take effect.
    setenv("TZ", "UTC", 1);
    tzset();
    const struct {
        const char* what;
        std::time_t t;
        DosTime expected;
    } cases[] = {
        {"an ordinary time, seconds halved",
         utc(2026, 12, 22, 13, 30, 45),
         {2026, 12, 22, 13, 30, 44}},
        {"the first DOS day", utc(1980, 1, 1, 0, 0, 0), {1980, 1, 1, 0, 0, 0}},
        {"before 1980 counts as its first day",
         utc(1979, 12, 31, 23, 59, 59),
         {1980, 1, 1, 0, 0, 0}},
        {"the Unix epoch", 0, {1980, 1, 1, 0, 0, 0}},
        {"the last second of a day", utc(1995, 3, 9, 23, 59, 59), {1995, 3, 9, 23, 59, 58}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Seconds are kept in steps of two: 45 is stored as 22 and comes back as 44.
        DosTime d = unpackDosTime(packDosTime(c.t));
        EXPECT_EQ(d.year, c.expected.year);
        EXPECT_EQ(d.month, c.expected.month);
        EXPECT_EQ(d.day, c.expected.day);
        EXPECT_EQ(d.hour, c.expected.hour);
        EXPECT_EQ(d.minute, c.expected.minute);
        EXPECT_EQ(d.second, c.expected.second);
    }
}

TEST(DosTime, TheDateStandsInTheHighWord) {
    // 14 February 1980: year 0, month 2, day 14.
    EXPECT_EQ(unpackDosTime(uint32_t{(2u << 5 | 14u) << 16}).month, 2);
    EXPECT_EQ(unpackDosTime(uint32_t{(2u << 5 | 14u) << 16}).day, 14);
    // The year is counted from 1980, so 15 gives 1995.
    EXPECT_EQ(unpackDosTime(uint32_t{(15u << 9) << 16}).year, 1995);
}

} // namespace
} // namespace bw
