#pragma once

#include <cstdint>
#include <ctime>

namespace bw {

struct DosTime {
    int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Names the local time zone for the whole process when the environment names none (TZ as
// glibc would take it anyway, ":/etc/localtime"), so that no local time conversion looks at
// that file again: libarchive converts every zip member's DOS time, and on the probe's threads
// those looks, each under the C library's one time zone lock, made the threads wait on each
// other. Call it before any thread starts.
void settleLocalTimeZone();

// Local time packed the DOS way; anything before 1980 counts as 1 January 1980 00:00.
uint32_t packDosTime(std::time_t t);
DosTime unpackDosTime(uint32_t stamp);

} // namespace bw
