#pragma once

#include "driver/program.h"

namespace bw {

std::string entryFileName(const FileEntry& entry);
// Refills the song text buffer for the current file and sets songScroll to 8.
void loadSongText(Program& p);

} // namespace bw
