// Any bytes as BLURBWRT.CFG: the reader either refuses them or gives settings the scan can use.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/settings_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    bw::Settings settings;
    if (!bw::parseSettings(text, settings)) return 0;
    if (settings.patternCount < 1 || settings.patternCount > bw::maxPatterns) std::abort();
    // Patterns count from 1, and the range check above has to come first, since it bounds this
    // index.
    for (int i = 1; i <= settings.patternCount; ++i) {
        std::string_view pattern = settings.patterns[i].view();
        // Commas part the patterns in the text, so one left inside a pattern means that two were
        // not split.
        if (pattern.empty() || pattern.find(',') != std::string_view::npos) std::abort();
    }
    for (auto value : {settings.archiverProgram.view(), settings.archiverOptions.view(),
                       settings.archiverTail.view()})
        if (value.find_first_of("\r\n\x1a") != std::string_view::npos) std::abort();
    // A fresh Settings takes the same text, which must be accepted a second time and give an equal
    // tail.
    bw::Settings again;
    if (!bw::parseSettings(text, again) ||
        again.archiverTail.view() != settings.archiverTail.view())
        std::abort();
    return 0;
}
