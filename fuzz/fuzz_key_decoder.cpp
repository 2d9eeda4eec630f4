// Any bytes a terminal may send: every stroke that comes out is a PC stroke, a paste holds
// only printable text, a mouse report only where the mouse was asked for. The first byte
// chooses the mouse (bit 0) and how often a quiet wait falls between bytes (the rest).
#include <cstdint>
#include <cstdlib>
#include <deque>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    bool mouse = data[0] & 1;
    unsigned quietEvery = data[0] >> 1;
    bw::KeyDecoder decoder(bw::standardSequences(), mouse);
    std::deque<bw::Stroke> out;
    std::size_t pasted = 0;
    auto check = [&] {
        for (const bw::Stroke& s : out) {
            switch (s.kind) {
            case bw::Stroke::Kind::key:
                if (s.bytes.size() == 1 && s.bytes[0] != 0) break;
                if (s.bytes.size() == 2 && s.bytes[0] == 0 && s.bytes[1] != 0) break;
                std::abort();
            case bw::Stroke::Kind::paste:
                if (s.bytes.empty()) std::abort();
                for (uint8_t b : s.bytes)
                    if (b < 32 || b == 127) std::abort();
                pasted += s.bytes.size();
                break;
            case bw::Stroke::Kind::mouse:
                if (!mouse || s.mouse.column < 1 || s.mouse.row < 1) std::abort();
                break;
            case bw::Stroke::Kind::noGlyph:
                if (!s.bytes.empty()) std::abort();
                break;
            }
        }
        out.clear();
    };
    for (std::size_t i = 1; i < size; ++i) {
        decoder.feed(data[i], out);
        if (quietEvery != 0 && i % quietEvery == 0) decoder.timeOut(out);
        check();
    }
    decoder.timeOut(out);
    decoder.timeOut(out);
    check();
    if (pasted > size || decoder.waiting() != bw::KeyDecoder::Waiting::nothing) std::abort();
    return 0;
}
