#pragma once

#include "program/program.h"

namespace bw {

// Probes the records of the list on the probe's threads.
void startProbing(Program& p);
// Ends the probe of the records before they change (a walk, a batch, the end).
void stopProbing(Program& p);

} // namespace bw
