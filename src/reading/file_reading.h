#pragma once

#include "program/program.h"

namespace bw {

// Opens the module by its real name and probes it. A module that cannot be opened gets a
// blank title and keeps its channel count. A file of no known kind is looked into as an
// archive: a packed module is probed from its member.
void probeModuleHeader(Os& os, SongRecord& record);

// Refills the song text buffer for the current file and sets songScroll to 8. A module that
// cannot be opened shows one line saying why.
void loadSongText(Program& p);

} // namespace bw
