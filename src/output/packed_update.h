#pragma once

#include "output/archiver_run.h"
#include "program/program.h"

namespace bw {

// Puts the record's FILE_ID.DIZ into the archive of its packed module: the archiver adds it
// to a copy beside the archive, and the copy takes the archive's place only when the run
// worked and the copy reads back with the module member unchanged and the new FILE_ID.DIZ.
// Otherwise the archive stays as it was, the copy goes, and a line says why. The name
// FILE_ID.DIZ must be free.
ArchiverRun putDizIntoArchive(Program& p, SongRecord& record);

} // namespace bw
