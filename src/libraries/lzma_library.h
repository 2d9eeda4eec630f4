#pragma once

#include <lzma.h>

#include "platform/shared_library.h"

namespace bw {

// The functions of liblzma that unpack a 7z's packed header, one line each.
#define BW_LZMA_FUNCTIONS(X)                                                                       \
    X(lzma_raw_decoder)                                                                            \
    X(lzma_properties_decode)                                                                      \
    X(lzma_code)                                                                                   \
    X(lzma_end)

// Taken from liblzma.so.5, which libarchive itself links, the first time a 7z's header is
// packed.
struct LzmaLibrary {
    BW_LZMA_FUNCTIONS(BW_LIBRARY_FIELD)
    bool bindAll(const SharedLibrary& l) { return true BW_LZMA_FUNCTIONS(BW_LIBRARY_BIND); }
};

// Loaded once, on the first call from any thread; nullptr when the library or one of its
// functions is not found.
const LzmaLibrary* lzmaLibrary();

} // namespace bw
