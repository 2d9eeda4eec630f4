#include "platform/shared_library.h"

#include <dlfcn.h>

namespace bw {

// Every symbol bound at once, so a library missing one fails here, not in the middle of a
// call; kept local, so its names never stand in for the program's own.
SharedLibrary::SharedLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}

void* SharedLibrary::symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

} // namespace bw
