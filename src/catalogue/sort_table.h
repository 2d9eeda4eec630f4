#pragma once

#include "model/file_table.h"

namespace bw {

// Orders entries 1 to count by extension, then by name, byte-wise; equal entries keep their
// scan order.
void sortTable(FileTable& table, int count);
// The order of both: true when `a` comes before `b`.
bool listsBefore(const FileEntry& a, const FileEntry& b);

} // namespace bw
