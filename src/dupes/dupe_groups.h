#pragma once

#include <string>
#include <vector>

#include "dupes/dupe_files.h"

namespace bw {

// The bytes of modules of one size that a thread holds at once to compare them in memory.
constexpr std::size_t dupesHeld = 8u << 20;

// One module of a group, beside the group's first.
struct DupeMember {
    std::size_t file = 0;  // its place among the files the walk met
    bool sameFile = false; // byte for byte the group's first; else the same music
    BoundedString<32> title;
};

// Modules that hold the same module, in the walk's order; the first is the one the others
// were compared with.
struct DupeGroup {
    std::vector<DupeMember> members;
};

// The groups of the modules that hold the same module, each of two or more, in the order of
// their first modules. Modules of equal size are hashed, and every module of a group was
// compared with the group's first byte for byte: the same file when all its bytes are equal,
// the same music when they are equal once the text fields of their kind are blanked (which
// takes the same kind and the same fields in the same places). A module that cannot be read,
// or that changes while it is read, is named through `notice` and left out; answers false
// when one was. Modules of one size that take at most `heldPerThread` bytes in all are read
// once and compared in memory, each such size on one thread; the others are read again for
// their comparisons.
bool groupDuplicates(Os& os, const DupeFiles& files, WorkPool& pool, const DupeNotice& notice,
                     std::vector<DupeGroup>& groups, std::size_t heldPerThread = dupesHeld);

} // namespace bw
