#pragma once

#include "model/file_table.h"

namespace bw {

__extension__ typedef unsigned __int128 ListKey;

// A number that orders entries as the list does, by extension, then by name, byte-wise; its
// low 32 bits are zero, for a place that keeps equal entries in their order.
ListKey listKey(const FileEntry& e);

// Orders entries 1 to count by extension, then by name, byte-wise; equal entries keep their
// scan order.
void sortTable(FileTable& table, int count);

} // namespace bw
