/*
 * Loads liblzma.so.5 once and keeps the result, even an empty one.
 */
#include "libraries/lzma_library.h"

namespace bw {

const LzmaLibrary* lzmaLibrary() {
    static const auto lib = loadLibrary<LzmaLibrary>("liblzma.so.5");
    return lib ? &*lib : nullptr;
}

} // namespace bw
