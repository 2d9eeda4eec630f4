// seeds: modules
// The song text readers on any bytes: they must stay in bounds, end the text with the end
// mark within the buffer's lines, and let no control byte of a name through.
#include <cstdlib>

#include "formats/loader.h"
#include "module_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto input = bw::fuzz::moduleInput(data, size);
    if (input.ext.empty()) return 0;
    bw::SongTextBuffer buf;
    bw::readSongText(input.kind, input.bytes, buf);
    int line = 1;
    for (; line <= bw::songTextLines && !buf.endsAt(line); ++line) {
        if (input.ext != "FAR" && buf[line].size() != 32) std::abort();
        for (std::size_t i = 0; i < 32; ++i) switch (buf[line].raw(i)) {
            case 0:
            case 7:
            case 8:
            case 10:
            case 13:
                std::abort();
            }
    }
    if (line > bw::songTextLines) std::abort(); // every kind here ends its text
    return 0;
}
