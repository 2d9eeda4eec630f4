#pragma once

#include <string>
#include <vector>

#include "support/module_builder.h"

namespace bw::test {

// One small module of a kind and what Blurbwright shows of it.
struct ModuleFixture {
    std::string ext;
    Bytes bytes;
    std::string title; // 32 characters, as the detail panel shows it
    uint8_t channels = 0;
    std::size_t channelsFrom = 0; // the file length from which the channel count is known
    std::size_t titleOffset = 0;
    std::vector<std::string> lines;     // the song text, each line 32 characters
    std::vector<std::size_t> linesFrom; // the file length from which each line is shown
};

// A line as the song text shows it: the text, then blanks up to 32 characters.
std::string shown(std::string_view text);

ModuleFixture modFixture();
ModuleFixture s3mFixture();
ModuleFixture stmFixture();
ModuleFixture six69Fixture();
ModuleFixture mtmFixture();
ModuleFixture xmFixture();
ModuleFixture ultFixture();
ModuleFixture farFixture();
std::vector<ModuleFixture> everyKind();

// XM pieces at their offsets: an instrument with one sample of `length` bytes (303 + length
// bytes in all) and one without samples (33 bytes).
Bytes& addXmInstrument(Bytes& b, std::string_view name, uint32_t length);
Bytes& addXmEmptyInstrument(Bytes& b, std::string_view name);
// An XM header with these counts and the patterns, each of `patternSize` data bytes.
Bytes xmHeader(uint16_t patterns, uint16_t instruments, uint16_t patternSize = 0);

} // namespace bw::test
