// Any bytes as a kept descriptions file: what is taken is sound, and written again it reads
// back the same with nothing skipped.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>

#include "catalogue/kept_format.h"

namespace {

bool same(const bw::KeptDescription& a, const bw::KeptDescription& b) {
    return a.realName == b.realName && a.occurrence == b.occurrence && a.author == b.author &&
           a.style == b.style && a.comment == b.comment && a.date == b.date;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    bw::ParsedKeptFile parsed = bw::parseKeptFile(text);
    std::set<std::pair<std::string, int>> keys;
    for (const auto& e : parsed.entries) {
        if (e.realName.empty() || e.realName.find('/') != std::string::npos) std::abort();
        // A name may come back under another occurrence, so (a.mod, 1) and (a.mod, 2) both pass,
        // while a second (a.mod, 1) makes emplace answer false and aborts.
        if (e.occurrence < 1 || !keys.emplace(e.realName, e.occurrence).second) std::abort();
    }
    // Without a header the input gives no directory, so a fixed one is written, and the second
    // parse must give that one back.
    std::string directory = parsed.hasHeader ? parsed.directory : "/modules";
    bw::ParsedKeptFile again = bw::parseKeptFile(bw::keptFileText(directory, parsed.entries));
    if (!again.hasHeader || again.directory != directory || again.badLines != 0 ||
        again.entries.size() != parsed.entries.size())
        std::abort();
    // Entries are compared by position, so their order must survive the round trip too; the equal
    // sizes checked above keep i in range for both.
    for (std::size_t i = 0; i < parsed.entries.size(); ++i)
        if (!same(parsed.entries[i], again.entries[i])) std::abort();
    return 0;
}
