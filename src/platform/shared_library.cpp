#include "platform/shared_library.h"

#include <dlfcn.h>

namespace bw {

// Bound lazily, as the loader binds a linked library (binding all of libopenmpt's and
// libarchive's symbols at once cost --version 0.6 ms); the functions a table names are looked
// up at once. Kept local, so its names never stand in for the program's own.
SharedLibrary::SharedLibrary(const char* soname)
    : handle_(dlopen(soname, RTLD_LAZY | RTLD_LOCAL)) {}

void* SharedLibrary::symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

} // namespace bw
