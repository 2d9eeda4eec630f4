#pragma once

#include <cstdint>
#include <ctime>

namespace bw {

struct DosTime {
    int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Local time packed the DOS way; anything before 1980 counts as 1 January 1980 00:00.
uint32_t packDosTime(std::time_t t);
DosTime unpackDosTime(uint32_t stamp);

} // namespace bw
