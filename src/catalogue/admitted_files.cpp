#include "catalogue/admitted_files.h"

#include <algorithm>

#include "catalogue/dos_names.h"
#include "catalogue/scan.h"
#include "catalogue/sort_table.h"
#include "file_id_diz/diz_name.h"

namespace bw {

std::vector<std::size_t> admittedHits(const Settings& settings, const std::vector<DirHit>& hits) {
    std::vector<std::size_t> admitted;
    for (int i = 1; i <= settings.patternCount; ++i) {
        const PreparedPattern pattern(settings.patterns[i].view());
        for (std::size_t k = 0; k < hits.size(); ++k)
            if (pattern.matches(hits[k].realName) && !isFileIdDizOrBackup(hits[k].realName))
                admitted.push_back(k);
    }
    return admitted;
}

std::vector<ShortName> admittedShortNames(const std::vector<DirHit>& hits,
                                          const std::vector<std::size_t>& admitted,
                                          std::vector<std::size_t>& place) {
    // The listing's order is the byte order of the real names that the numbering needs.
    constexpr std::size_t none = ~std::size_t{0};
    place.assign(hits.size(), none);
    for (std::size_t k : admitted) place[k] = 0;
    std::vector<std::string_view> realNames;
    realNames.reserve(admitted.size());
    for (std::size_t k = 0; k < hits.size(); ++k)
        if (place[k] != none) {
            place[k] = realNames.size();
            realNames.push_back(hits[k].realName);
        }
    return uniqueShortNames(realNames);
}

std::vector<ListedFile> listedFiles(Os& os, const Settings& settings) {
    return listedFiles(os.listDirectory(), settings);
}

std::vector<ListedFile> listedFiles(const std::vector<DirHit>& hits, const Settings& settings) {
    std::vector<ListedFile> found;
    {
        const std::vector<std::size_t> admitted = admittedHits(settings, hits);
        // The short names as the table would have them, so the order is the list's.
        std::vector<std::size_t> place;
        const std::vector<ShortName> shown = admittedShortNames(hits, admitted, place);
        found.resize(admitted.size());
        for (std::size_t i = 0; i < admitted.size(); ++i) {
            // No listing shows the time stamp, which costs more than the rest of the entry.
            storeHit(hits[admitted[i]], shown[place[admitted[i]]], 0, found[i].entry);
            found[i].size = hits[admitted[i]].size;
        }
    }
    // Sorted as numbers that hold each file's place, so that each file moves once.
    std::vector<ListKey> keys(found.size());
    for (uint32_t i = 0; i < keys.size(); ++i) keys[i] = listKey(found[i].entry) | i;
    std::sort(keys.begin(), keys.end());
    std::vector<ListedFile> files(found.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        files[i] = std::move(found[static_cast<uint32_t>(keys[i] & 0xFFFFFFFF)]);
    return files;
}

} // namespace bw
