#pragma once

#include <cstddef>
#include <vector>

#include "catalogue/dos_names.h"
#include "model/file_table.h"
#include "model/settings.h"
#include "platform/os.h"

namespace bw {

// The hits that the patterns admit, as positions in `hits`: pattern by pattern in the order of
// the settings, each pattern's hits in name order, so a file that two patterns match comes
// twice. FILE_ID.DIZ and its backups are never admitted, whatever the patterns.
std::vector<std::size_t> admittedHits(const Settings& settings, const std::vector<DirHit>& hits);

// The short names of the admitted hits, told apart over them all: one for each hit however
// many patterns admit it, in the listing's order. `place[k]` is the one of hits[k].
std::vector<ShortName> admittedShortNames(const std::vector<DirHit>& hits,
                                          const std::vector<std::size_t>& admitted,
                                          std::vector<std::size_t>& place);

struct ListedFile {
    FileEntry entry;
    int64_t size = 0; // in full: the table's entry holds it in 32 bits
};

// Every file of the current directory that the patterns admit, in the order of the list, and
// not bound by the table: each holds its names and its size and nothing more.
std::vector<ListedFile> listedFiles(Os& os, const Settings& settings);
// The same from a listing already read.
std::vector<ListedFile> listedFiles(const std::vector<DirHit>& hits, const Settings& settings);

} // namespace bw
