#pragma once

#include "program/program.h"

namespace bw {

constexpr const char* lockNotice = "Waiting for another Blurbwright in this directory...";

// Takes the directory's lock for a batch. While another session holds it, the notice stands on
// the screen until the lock comes free (true) or Esc is pressed (false, the screen as it was).
// A directory that cannot be locked at all is no reason to wait.
bool waitForBatchLock(Program& p, FileLock& lock);

} // namespace bw
