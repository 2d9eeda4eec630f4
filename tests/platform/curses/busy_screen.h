#pragma once

#include "platform/screen.h"

namespace bw::test {

// A screen with a letter in every cell, odd rows in one pair of colours and even rows in
// another.
inline Screen busyScreen() {
    Screen s;
    for (int r = 1; r <= screenRows; ++r)
        for (int c = 1; c <= screenColumns; ++c)
            s.at(c, r) = {static_cast<uint8_t>('A' + (c + r) % 26),
                          static_cast<uint8_t>(r % 2 ? 0x2F : 0x4E)};
    return s;
}

} // namespace bw::test
