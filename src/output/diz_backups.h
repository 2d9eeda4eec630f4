#pragma once

#include <string>
#include <vector>

#include "program/program.h"

namespace bw {

// The files a batch moved from the name FILE_ID.DIZ so that it never overwrites one.
struct DizBackups {
    struct Move {
        std::string to;         // FILE_ID.DIZ.~N~
        std::string writtenFor; // the module of a description-only mark, empty for a file found
    };
    std::vector<Move> moves;
    std::string lyingFor; // the module whose description-only FILE_ID.DIZ lies there now
};

// Makes the name FILE_ID.DIZ free: whatever holds it, of any file type, is renamed to the first
// free FILE_ID.DIZ.~N~. A rename that fails ends the program with the runtime error report.
void freeFileIdDizName(Program& p, DizBackups& kept);

// After the batch: the first file moved goes back to FILE_ID.DIZ when that name is free.
// Returns one line per file moved, saying where it is.
std::vector<std::string> putBackKept(Program& p, DizBackups& kept);

} // namespace bw
