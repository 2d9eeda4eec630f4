#pragma once

#include <string>
#include <vector>

#include "module_bytes.h"

namespace bw::tools {

// What a made-up module holds: each kind's builder (tests/formats/*_builder.cpp) lays it out
// as the trackers of that kind do, with real (if quiet) patterns and sample data.
struct Song {
    std::string title;
    // makeMod and makeXm write no sample data for an empty name; the S3M, STM, 669, MTM, ULT and
    // IT makers treat it like any other, and makeFar ignores the list.
    std::vector<std::string> names; // samples or instruments; an empty XM name has no sample
    // makeStm and make669 ignore this and lay out 4 and 8 channels.
    uint8_t channels = 4;
    // At least 1 for MTM and ULT, whose headers hold the number less one.
    int patterns = 1;
    // makeXm sizes its unpacked cells by this, and makeIt packs this many rows into each pattern.
    int rows = 64;                          // XM only; the others have 64 rows
    // Even for MOD, which counts in words of two bytes, and below 65536 for STM, whose length
    // field has 16 bits.
    std::size_t sampleBytes = 512;          // per named sample
    std::vector<std::string> instruments{}; // IT only, one sample each
    std::string message{};                  // IT only, lines ended by a carriage return
};

// Counts from one and pads to two digits: i = 0 gives SMP01.RAW and i = 9 gives SMP10.RAW.
inline std::string numberedFileName(std::string_view stem, std::size_t i, std::string_view ext) {
    return std::string(stem) + (i < 9 ? "0" : "") + std::to_string(i + 1) + std::string(ext);
}

} // namespace bw::tools
