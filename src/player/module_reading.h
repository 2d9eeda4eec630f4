#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "libraries/openmpt_library.h"
#include "platform/fault.h"

namespace bw {

// A module is only ever made by the loaded library, which lets it go too.
struct ModuleRelease {
    void operator()(openmpt_module* m) const { openmptLibrary()->openmpt_module_destroy(m); }
};
using OpenModule = std::unique_ptr<openmpt_module, ModuleRelease>;

struct ModuleLoad {
    enum Outcome { loaded, cancelled, failed } outcome = loaded;
    std::string reason; // when failed
    OpenModule module;  // when loaded
};

// Reads a module's whole bytes into `bytes` from somewhere other than a file of its own (a
// packed module's member), asking `cancelled` as it goes; the bytes, or why not.
using ModuleBytesReader =
    std::function<Outcome<std::vector<uint8_t>>(const std::function<bool()>& cancelled)>;

// Loads a module for playing on a thread of its own, returning when it is loaded or as soon as
// `cancelled` holds. libopenmpt can spend many seconds over a huge file without a read, so a
// cancelled load is left to end on its own (at its next read, or when libopenmpt is done);
// `running` counts such loads until they have let go of everything. With `readBytes`, that
// thread reads the module's bytes through it (a big member takes a while to inflate) and the
// decoder reads them from memory; `path` is then unused.
ModuleLoad loadModuleAside(const std::string& path, const std::function<bool()>& cancelled,
                           const std::shared_ptr<std::atomic<int>>& running,
                           ModuleBytesReader readBytes = {});

// Loads a module for playing. libopenmpt reads the parts it needs through its stream
// callbacks, so a huge file is never held whole; every read asks `cancelled` first, so a move
// away ends the load at the decoder's next read, however long the decoder would go on.
ModuleLoad loadModule(const std::string& path, const std::function<bool()>& cancelled);

// The same with the library given; nullptr (none found) fails with "libopenmpt not found".
ModuleLoad loadModuleWith(const OpenmptLibrary* lib, const std::string& path,
                          const std::function<bool()>& cancelled);

} // namespace bw
