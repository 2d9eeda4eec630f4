#pragma once

#include "program/program.h"

namespace bw {

// Carries out every mark in table order; ends the program when every file was deleted. False
// when it did nothing because the user went back to the browser, marks kept, rather than wait
// for another session's batch in this directory.
bool executeBatch(Program& p);

} // namespace bw
