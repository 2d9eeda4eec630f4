#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bw {

struct ModuleReading {
    enum Outcome { read, cancelled, failed } outcome = read;
    std::string reason; // when failed
};

// Reads a whole module in pieces, asking `cancelled` between them, so a move away from a big
// or slow file is not kept waiting for it.
ModuleReading readModuleBytes(const std::string& path, std::vector<std::byte>& out,
                              const std::function<bool()>& cancelled);

} // namespace bw
