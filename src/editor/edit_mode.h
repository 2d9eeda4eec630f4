#pragma once

#include "browser/key_table.h"
#include "program/program.h"

namespace bw {

void runEditMode(Program& p);
void storeEditFields(Program& p);
// Edit mode's table of keys, which its help is made from.
KeyTable editKeys();

} // namespace bw
