// seeds: modules
// The header probe on any bytes: it must stay in bounds and always leave a 32-character title.
#include <cstdlib>

#include "formats/probe.h"
#include "module_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto input = bw::fuzz::moduleInput(data, size);
    if (input.ext.empty()) return 0;
    bw::SongRecord r;
    r.ext = input.ext;
    r.realName = input.realName;
    r.channels = 77;
    bw::probeHeader(input.bytes, r);
    if (r.title.size() != 32) std::abort();
    if (input.ext == "STM" && r.channels != 4) std::abort();
    if (input.ext == "669" && r.channels != 8) std::abort();
    if (input.ext == "IT" && r.channels != 77 && r.channels > 64) std::abort();
    return 0;
}
