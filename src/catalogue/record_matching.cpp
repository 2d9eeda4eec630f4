#include <deque>
#include <string_view>
#include <unordered_map>

#include "catalogue/records.h"

namespace bw {

std::vector<bool> matchRecords(Program& p) {
    // Each real name's records in list order: the n-th entry of a name takes its n-th record.
    // The map's keys view the old records' names, so nothing is moved until all are matched.
    std::unordered_map<std::string_view, std::deque<std::size_t>> byName;
    byName.reserve(p.records.size());
    for (std::size_t i = 0; i < p.records.size(); ++i) byName[p.records[i].realName].push_back(i);

    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::vector<std::size_t> source(p.state.fileCount, none);
    for (int k = 1; k <= p.state.fileCount; ++k) {
        auto it = byName.find(p.table[k].realName);
        if (it == byName.end() || it->second.empty()) continue;
        source[k - 1] = it->second.front();
        it->second.pop_front();
    }

    std::vector<SongRecord> matched;
    matched.reserve(p.state.fileCount);
    std::vector<bool> made(p.state.fileCount, false);
    for (int k = 1; k <= p.state.fileCount; ++k) {
        std::size_t from = source[k - 1];
        made[k - 1] = from == none;
        if (from == none) {
            matched.push_back(makeRecord(p.table[k]));
            continue;
        }
        matched.push_back(std::move(p.records[from]));
        // A file added beside it can change its short name; the description stays.
        matched.back().name = p.table[k].name;
        matched.back().ext = p.table[k].ext;
    }
    // The records left behind describe files that are gone.
    p.records = std::move(matched);
    return made;
}

} // namespace bw
