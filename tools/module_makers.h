/*
 * Turns a Song into the bytes of a module file, with one maker for each format. A maker puts
 * fields at offsets of a ModuleBytes and returns the result as a string. The buffer grows to the
 * furthest byte put, so b.size() serves as the place of the next block, and a table has to be
 * filled before anything is appended behind it. Counts and lengths are cast to the width of their
 * field without a check, so a Song has to fit its format. The makers share no state.
 */
#pragma once

#include <string>
#include <vector>

#include "module_bytes.h"

namespace bw::tools {

// What a made-up module holds: the makers lay it out as the trackers of each kind do, with
// real (if quiet) patterns and sample data.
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

// The title and 31 sample headers of 30 bytes reach to 950, the orders run from 952 to the tag at
// 1080, and the patterns start at 1084 with the sample data behind them. There are headers for 31
// names at most.
inline std::string makeMod(const Song& s) {
    ModuleBytes b;
    b.text(0, s.title, 20);
    for (std::size_t i = 0; i < 31; ++i) {
        std::size_t at = 20 + 30 * i;
        // The data loop at the end makes the same choice. A reader finds a sample by adding up the
        // lengths before it, so a length without data would shift the samples that follow.
        bool used = i < s.names.size() && !s.names[i].empty();
        if (i < s.names.size()) b.text(at, s.names[i], 22);
        // The length counts words, high byte first: 512 bytes are stored as 256.
        b.u16be(at + 22, used ? static_cast<uint16_t>(s.sampleBytes / 2) : 0).u8(at + 25, 64);
        b.u16be(at + 28, 1); // no loop
    }
    b.u8(950, static_cast<uint8_t>(s.patterns)).u8(951, 127);
    for (int p = 0; p < s.patterns; ++p) b.u8(952 + p, static_cast<uint8_t>(p));
    // The tag tells the channel count, so `channels` has to be 4, 6 or 8 to agree with the pattern
    // size below, which is 1024 bytes for 4 channels and 1536 for 6.
    b.put(1080, s.channels == 6 ? "6CHN" : s.channels == 8 ? "8CHN" : "M.K.");
    std::size_t patternSize = 64 * 4 * std::size_t{s.channels};
    for (int p = 0; p < s.patterns; ++p) // one C-2 of sample 1 at the top of each pattern
        b.fill(1084 + p * patternSize, patternSize, 0).put(1084 + p * patternSize, {1, 0xAC, 0x10});
    for (const auto& name : s.names)
        if (!name.empty()) b.wave(b.size(), s.sampleBytes);
    return b.str();
}

inline std::string makeS3m(const Song& s) {
    ModuleBytes b;
    const std::size_t n = s.names.size(), patterns = static_cast<std::size_t>(s.patterns);
    b.text(0, s.title, 28).u8(28, 0x1A).u8(29, 16);
    b.u16(32, 2).u16(34, static_cast<uint16_t>(n)).u16(36, static_cast<uint16_t>(patterns));
    b.u16(40, 0x1320).u16(42, 2).put(44, "SCRM").u8(48, 64).u8(49, 6).u8(50, 125).u8(51, 0xB0);
    // Even channels take the left slots from 0 and odd ones the right slots from 8: eight channels
    // become 0, 8, 1, 9, 2, 10, 3, 11. 255 marks an unused channel.
    for (int c = 0; c < 32; ++c)
        b.u8(64 + c, c < s.channels ? static_cast<uint8_t>(c % 2 ? 8 + c / 2 : c / 2) : 255);
    b.u8(96, 0).u8(97, 255); // orders
    // The sample pointers come first, then the pattern pointers, each a file offset divided by 16,
    // so the blocks they name must start at multiples of 16. With 8 samples and 1 pattern the
    // pointers end at 116, the sample headers start at 128 and the pattern at 768, stored as 48.
    std::size_t pointers = 98;
    b.fill(pointers, 2 * (n + patterns), 0);
    std::size_t table = b.align(16);
    // Reserves the sample headers, so that the patterns appended next land behind them.
    b.fill(table, 80 * n, 0);
    for (std::size_t p = 0; p < patterns; ++p) {
        std::size_t at = b.align(16);
        b.u16(pointers + 2 * (n + p), static_cast<uint16_t>(at / 16));
        b.u16(at, 66).fill(at + 2, 64, 0); // 64 empty rows
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t at = table + 80 * i;
        b.u16(pointers + 2 * i, static_cast<uint16_t>(at / 16));
        b.u8(at, 1).text(at + 1, numberedFileName("SMP", i, ".RAW"), 12);
        b.u32(at + 16, static_cast<uint32_t>(s.sampleBytes)).u8(at + 28, 64).u32(at + 32, 8363);
        b.text(at + 48, s.names[i], 28).put(at + 76, "SCRS");
        std::size_t data = b.align(16);
        // The offset divided by 16 is split into a high byte here and the low 16 bits after it:
        // data at 0x123450 is stored as 1 and 0x2345.
        b.u8(at + 13, static_cast<uint8_t>(data >> 20))
            .u16(at + 14, static_cast<uint16_t>(data >> 4));
        b.wave(data, s.sampleBytes);
    }
    return b.str();
}

// 31 sample headers of 32 bytes run from 48 to the orders at 1040, and the patterns start at 1168,
// each with 64 rows of 4 channels in cells of 4 bytes.
inline std::string makeStm(const Song& s) {
    ModuleBytes b;
    b.text(0, s.title, 20).put(20, "!Scream!").u8(28, 0x1A).u8(29, 2).u8(30, 2).u8(31, 21);
    b.u8(32, 0x60).u8(33, static_cast<uint8_t>(s.patterns)).u8(34, 64);
    for (std::size_t i = 0; i < 31; ++i) {
        std::size_t at = 48 + 32 * i;
        if (i < s.names.size()) b.text(at, s.names[i], 12);
        b.u16(at + 18, 0).u16(at + 20, 0xFFFF).u16(at + 24, 8363).u8(at + 22, 64);
    }
    b.fill(1040, 128, 99);
    for (int p = 0; p < s.patterns; ++p) b.u8(1040 + p, static_cast<uint8_t>(p));
    for (int p = 0; p < s.patterns; ++p)
        for (int cell = 0; cell < 256; ++cell) b.add({0xFF, 0x01, 0x80, 0x00});
    for (std::size_t i = 0; i < s.names.size() && i < 31; ++i) {
        // Stored divided by 16, hence the alignment: after one pattern the first sample lies at
        // 1168 + 1024 = 2192, stored as 137.
        std::size_t data = b.align(16), at = 48 + 32 * i;
        b.u16(at + 14, static_cast<uint16_t>(data >> 4))
            .u16(at + 16, static_cast<uint16_t>(s.sampleBytes));
        b.wave(data, s.sampleBytes);
    }
    return b.str();
}

inline std::string make669(const Song& s) {
    ModuleBytes b;
    const std::size_t n = s.names.size();
    b.u8(0, 0x69).u8(1, 0x66).text(2, s.title, 108);
    b.u8(110, static_cast<uint8_t>(n)).u8(111, static_cast<uint8_t>(s.patterns)).u8(112, 0);
    // Three tables with an entry for each of 128 orders: the pattern, its speed and its last row.
    // They end at 497, where the 25-byte sample headers begin.
    b.fill(113, 128, 0xFF).fill(241, 128, 4).fill(369, 128, 63);
    for (int p = 0; p < s.patterns; ++p) b.u8(113 + p, static_cast<uint8_t>(p));
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t at = 497 + 25 * i;
        b.text(at, s.names[i], 13).u32(at + 13, static_cast<uint32_t>(s.sampleBytes));
        b.u32(at + 17, 0).u32(at + 21, 0xFFFFF);
    }
    for (int p = 0; p < s.patterns; ++p)
        for (int cell = 0; cell < 64 * 8; ++cell) b.add({0xFF, 0x00, 0xFF});
    for (std::size_t i = 0; i < n; ++i) b.wave(b.size(), s.sampleBytes);
    return b.str();
}

inline std::string makeMtm(const Song& s) {
    ModuleBytes b;
    // A track is one channel's 64 rows of 3 bytes, 192 in all; the table behind the tracks says
    // which of them make up a pattern.
    const int tracks = s.patterns * s.channels;
    b.put(0, "MTM\x10").text(4, s.title, 20).u16(24, static_cast<uint16_t>(tracks));
    b.u8(26, static_cast<uint8_t>(s.patterns - 1)).u8(27, static_cast<uint8_t>(s.patterns - 1));
    b.u16(28, 0).u8(30, 31).u8(31, 0).u8(32, 64).u8(33, s.channels);
    for (int c = 0; c < 32; ++c) b.u8(34 + c, c % 2 ? 12 : 3);
    for (std::size_t i = 0; i < 31; ++i) {
        std::size_t at = 66 + 37 * i;
        // Unlike in makeMod, an empty name still counts as a sample here, and the data loop at the
        // end agrees with that.
        bool used = i < s.names.size();
        b.text(at, used ? s.names[i] : "", 22)
            .u32(at + 22, used ? static_cast<uint32_t>(s.sampleBytes) : 0);
        b.u32(at + 26, 0).u32(at + 30, 0).u8(at + 34, 0).u8(at + 35, 64).u8(at + 36, 0);
    }
    std::size_t orders = 66 + 37 * 31;
    b.fill(orders, 128, 0);
    for (int p = 0; p < s.patterns; ++p) b.u8(orders + p, static_cast<uint8_t>(p));
    b.fill(b.size(), 192 * std::size_t(tracks), 0);
    // Tracks are numbered from 1, and 0 is the empty track: with 6 channels pattern 0 uses 1 to 6,
    // pattern 1 uses 7 to 12, and the other 26 of the 32 entries are 0.
    for (int p = 0; p < s.patterns; ++p)
        for (int c = 0; c < 32; ++c)
            b.u16(b.size(), c < s.channels ? static_cast<uint16_t>(p * s.channels + c + 1) : 0);
    for (std::size_t i = 0; i < s.names.size() && i < 31; ++i) b.wave(b.size(), s.sampleBytes);
    return b.str();
}

// Patterns are stored unpacked, five bytes a cell; instruments have one sample each.
inline std::string makeXm(const Song& s) {
    ModuleBytes b;
    b.put(0, "Extended Module: ").text(17, s.title, 20).u8(37, 0x1A);
    // The header size counts from its own offset: 60 + 276 = 336, which is also where the 256
    // orders from 80 end and the first pattern begins.
    b.text(38, "FastTracker v2.00", 20).u16(58, 0x0104).u32(60, 276);
    b.u16(64, static_cast<uint16_t>(s.patterns)).u16(68, s.channels);
    b.u16(70, static_cast<uint16_t>(s.patterns)).u16(72, static_cast<uint16_t>(s.names.size()));
    b.u16(74, 1).u16(76, 6).u16(78, 125).fill(80, 256, 0);
    for (int p = 0; p < s.patterns && p < 256; ++p) b.u8(80 + p, static_cast<uint8_t>(p));
    const std::size_t cells = std::size_t(s.rows) * s.channels;
    for (int p = 0; p < s.patterns; ++p) {
        std::size_t at = b.size();
        b.u32(at, 9).u8(at + 4, 0).u16(at + 5, static_cast<uint16_t>(s.rows));
        // The data size has 16 bits, so rows times channels may reach 13107; 64 rows of 12
        // channels take 3840 bytes.
        b.u16(at + 7, static_cast<uint16_t>(cells * 5)).fill(at + 9, cells * 5, 0);
    }
    for (const auto& name : s.names) {
        std::size_t at = b.size();
        if (name.empty()) {
            b.u32(at, 33).fill(at + 4, 29, 0); // no samples
            continue;
        }
        // The instrument header takes 263 bytes and the sample header 40, so the data begins at
        // 303. The zero fill has to come before the sample fields, which lie behind it.
        b.u32(at, 263)
            .text(at + 4, name, 22)
            .u16(at + 27, 1)
            .u32(at + 29, 40)
            .fill(at + 33, 230, 0);
        b.u32(at + 263, static_cast<uint32_t>(s.sampleBytes)).u8(at + 275, 64).u8(at + 278, 128);
        b.text(at + 281, "", 22).wave(at + 303, s.sampleBytes);
    }
    return b.str();
}

inline std::string makeUlt(const Song& s) {
    ModuleBytes b;
    const std::size_t n = s.names.size();
    b.put(0, "MAS_UTrack_V003").text(15, s.title, 32).u8(47, 0).u8(48, static_cast<uint8_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t at = 49 + 64 * i;
        b.text(at, s.names[i], 32).text(at + 32, numberedFileName("SMP", i, ".WAV"), 12);
        b.u32(at + 44, 0).u32(at + 48, 0).u32(at + 52, 0);
        // The sample's length is this end position less the start at 52, which is 0.
        b.u32(at + 56, static_cast<uint32_t>(s.sampleBytes))
            .u8(at + 60, 200)
            .u8(at + 61, 0)
            .u16(at + 62, 0);
    }
    // With 4 samples the orders start at 305, and the panning of 4 channels ends at 567, where the
    // pattern cells of five bytes begin.
    std::size_t orders = 49 + 64 * n;
    b.fill(orders, 256, 255);
    for (int p = 0; p < s.patterns; ++p) b.u8(orders + p, static_cast<uint8_t>(p));
    b.u8(orders + 256, s.channels - 1).u8(orders + 257, static_cast<uint8_t>(s.patterns - 1));
    for (int c = 0; c < s.channels; ++c) b.u8(orders + 258 + c, c % 2 ? 12 : 3);
    b.fill(b.size(), std::size_t(s.channels) * s.patterns * 64 * 5, 0);
    for (std::size_t i = 0; i < n; ++i) b.wave(b.size(), s.sampleBytes);
    return b.str();
}

// Farandole modules are listed with their title; their song text is never read.
inline std::string makeFar(const Song& s) {
    ModuleBytes b;
    b.put(0, "FAR\xFE").text(4, s.title, 40).put(44, "\x0D\x0A\x1A").u16(47, 98).u8(49, 0x10);
    for (int c = 0; c < 16; ++c) b.u8(50 + c, c < s.channels ? 1 : 0);
    b.u16(96, 0);                    // no song text
    // The fill has to come first, as it would wipe out the single order put over its start.
    b.fill(98, 256, 0xFF).u8(98, 0); // orders
    // One pattern in one order; the 256 pattern sizes and the sample map stay zero, so the file
    // ends at 877 with neither pattern nor sample data.
    b.u8(354, 1).u8(355, 1).u8(356, 0).fill(357, 512, 0).fill(869, 8, 0);
    return b.str();
}

// Packed IT pattern data of `rows` rows over `channels` channels, as Impulse Tracker packs it:
// a new mask only when it changes, the last values repeated by the high mask bits. About
// half the cells hold something; `seed` varies the tune.
inline ModuleBytes itPatternData(int channels, int rows, unsigned seed, int samples) {
    ModuleBytes b;
    // What a reader would remember for each channel; -1 matches no real value, so the first cell
    // of a channel is written in full. The 64 entries limit `channels`.
    std::vector<int> lastMask(64, -1), lastNote(64, -1), lastSample(64, -1);
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < channels; ++c) {
            seed = seed * 1103515245u + 12345u;
            // For r = 30 and 6 samples, the first cell of channel 0 gets note 52, sample 1, volume
            // 30 and speed 5 under mask 0x0F, written as 0x81, 0x0F, 52, 1, 30, 1, 5.
            unsigned r = seed >> 16;
            if (r % 2) continue;
            int note = 48 + static_cast<int>(r / 7 % 24);
            int sample = samples ? 1 + static_cast<int>(r / 5 % samples) : 0;
            bool command = r % 5 == 0;
            int mask = 0;
            mask |= note == lastNote[c] ? 0x10 : 0x01;
            if (sample) mask |= sample == lastSample[c] ? 0x20 : 0x02;
            if (r % 3 == 0) mask |= 0x04;
            if (command) mask |= 0x08;
            if (mask == lastMask[c])
                b.add({static_cast<uint8_t>(c + 1)});
            else
                b.add({static_cast<uint8_t>((c + 1) | 0x80), static_cast<uint8_t>(mask)});
            if (mask & 0x01) b.add({static_cast<uint8_t>(note)});
            if (mask & 0x02) b.add({static_cast<uint8_t>(sample)});
            if (mask & 0x04) b.add({static_cast<uint8_t>(r % 65)});
            if (mask & 0x08) b.add({1, static_cast<uint8_t>(3 + r % 4)}); // Axx: speed
            lastMask[c] = mask;
            lastNote[c] = note;
            lastSample[c] = sample;
        }
        // Ends the row, which is why channels are written from 1.
        b.add({0});
    }
    return b;
}

// Laid out as Impulse Tracker 2.14 saves: the header, the orders, the offsets of
// instruments, samples and patterns, an empty edit history, the message, the instruments,
// the sample headers, the patterns, the sample data. All 64 channels are enabled, as in a
// new song, whatever the patterns use. Instrument i plays sample i.
inline std::string makeIt(const Song& s) {
    ModuleBytes b;
    const std::size_t ins = s.instruments.size(), smp = s.names.size();
    const std::size_t pats = static_cast<std::size_t>(s.patterns), orders = pats + 1;
    b.put(0, "IMPM").text(4, s.title, 26).u8(30, 4).u8(31, 16);
    b.u16(32, static_cast<uint16_t>(orders)).u16(34, static_cast<uint16_t>(ins));
    b.u16(36, static_cast<uint16_t>(smp)).u16(38, static_cast<uint16_t>(pats));
    // Bit 0x04 turns instruments on; without it the notes name samples directly.
    b.u16(40, 0x0214).u16(42, 0x0214).u16(44, ins ? 0x0D : 0x09); // stereo, linear slides
    b.u16(46, s.message.empty() ? 2 : 3);                         // edit history, message
    b.put(48, {128, 48, 6, 125, 128, 0});
    b.fill(64, 64, 32).fill(128, 64, 64);
    for (std::size_t o = 0; o < pats; ++o) b.u8(192 + o, static_cast<uint8_t>(o));
    b.u8(192 + pats, 255);
    // Nebula Drift has 5 orders with the end mark, 4 instruments and 6 samples, so the three
    // tables start at 197, 213 and 237, and its message at 255.
    const std::size_t insTable = 192 + orders, smpTable = insTable + 4 * ins;
    const std::size_t patTable = smpTable + 4 * smp;
    // Filling the last table takes the buffer past all three, so blocks can be appended and their
    // offsets put back into the tables.
    b.fill(patTable, 4 * pats, 0).addU16(0); // no edit history entries
    if (!s.message.empty()) {
        b.u16(54, static_cast<uint16_t>(s.message.size() + 1))
            .u32(56, static_cast<uint32_t>(b.size()));
        b.add(s.message).add({0});
    }
    for (std::size_t i = 0; i < ins; ++i) {
        std::size_t at = b.size();
        b.u32(insTable + 4 * i, static_cast<uint32_t>(at));
        b.put(at, "IMPI").text(at + 4, numberedFileName("INS", i, ".ITI"), 12);
        b.u8(at + 0x11, 2).u16(at + 0x14, 256).u8(at + 0x18, 128).u8(at + 0x19, 32 | 128);
        b.u16(at + 0x1C, 0x0214).u8(at + 0x1E, 1).text(at + 0x20, s.instruments[i], 26);
        b.u8(at + 0x3C, 255).u8(at + 0x3D, 255);
        // 120 pairs of note and sample fill 0x40 to 0x130: a note plays as itself with sample i +
        // 1, or with 0 when there is no such sample.
        for (int note = 0; note < 120; ++note)
            b.u8(at + 0x40 + 2 * note, static_cast<uint8_t>(note))
                .u8(at + 0x41 + 2 * note, static_cast<uint8_t>(i < smp ? i + 1 : 0));
        b.fill(at + 0x130, 554 - 0x130, 0); // three envelopes, switched off
    }
    // The data goes behind the patterns, so its offsets are not known yet; the last loop uses
    // these to put them into the headers.
    std::vector<std::size_t> headers;
    for (std::size_t i = 0; i < smp; ++i) {
        std::size_t at = b.size();
        headers.push_back(at);
        b.u32(smpTable + 4 * i, static_cast<uint32_t>(at));
        b.put(at, "IMPS").text(at + 4, numberedFileName("SMP", i, ".ITS"), 12);
        b.put(at + 0x11, {64, 1, 64}).text(at + 0x14, s.names[i], 26).put(at + 0x2E, {1, 32});
        b.u32(at + 0x30, static_cast<uint32_t>(s.sampleBytes)).u32(at + 0x3C, 8363);
        b.fill(at + 0x48, 8, 0);
    }
    for (std::size_t p = 0; p < pats; ++p) {
        // The seeds run 1, 7920, 15839 and so on, so each run of the tool gives the same tunes.
        ModuleBytes data = itPatternData(s.channels, s.rows, static_cast<unsigned>(p * 7919 + 1),
                                         static_cast<int>(smp));
        std::size_t at = b.size();
        b.u32(patTable + 4 * p, static_cast<uint32_t>(at));
        // The size leaves out the 8 bytes of this header. A cell packs into 7 bytes at most, so 64
        // rows of 12 channels stay within 5440.
        b.u16(at, static_cast<uint16_t>(data.size())).u16(at + 2, static_cast<uint16_t>(s.rows));
        b.fill(at + 4, 4, 0).put(at + 8, data.span());
    }
    for (std::size_t i = 0; i < smp; ++i) {
        b.u32(headers[i] + 0x48, static_cast<uint32_t>(b.size()));
        b.wave(b.size(), s.sampleBytes);
    }
    return b.str();
}

} // namespace bw::tools
