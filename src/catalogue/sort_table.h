#pragma once

#include <span>

#include "model/file_table.h"

namespace bw {

// Orders entries 1 to count by extension, then by name, byte-wise; equal entries keep their
// scan order.
void sortTable(FileTable& table, int count);
void sortEntries(std::span<FileEntry> entries);

} // namespace bw
