/*
 * Keeps one load of libarchive.so.13 for the whole run, so an empty result is not tried again
 * either.
 */
#include "libraries/archive_library.h"

namespace bw {

const ArchiveLibrary* archiveLibrary() {
    static const auto lib = loadLibrary<ArchiveLibrary>("libarchive.so.13");
    return lib ? &*lib : nullptr;
}

std::string archiveLibraryText() {
    const ArchiveLibrary* lib = archiveLibrary();
    return lib ? lib->archive_version_string() : "libarchive not found";
}

} // namespace bw
