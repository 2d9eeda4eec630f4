#pragma once

#include "program/program.h"

namespace bw {

// Probes the records of the list: those on screen at once, the rest on the probe's threads
// behind the first frame.
void startProbing(Program& p);
// Once the frame is drawn: presents it, then starts the threads on the rest (once a list).
void probeBehindFrame(Program& p);
// Ends the probe's threads (a walk, the end); what they left is probed when it is shown.
void stopProbing(Program& p);
// Before a batch: the threads ended and every marked record probed.
void settleProbing(Program& p);
// Makes sure list row `file` is probed, probing it here or waiting for the thread at it.
void ensureProbed(Program& p, int file);
// The rows the list shows around the cursor.
void ensureShownProbed(Program& p);
// Takes in the descriptions the threads found in packed modules' FILE_ID.DIZ.
void takeProbedDescriptions(Program& p);

} // namespace bw
