#pragma once

#include <string>

#include "model/program.h"
#include "platform/byte_view.h"

namespace bw {

// Sets the record's title (always 32 characters, blank-padded) and, where the kind has a rule
// and the module holds the bytes it needs, its channel count, from the module's bytes.
// Answers false when the bytes end before all that the probe looks for, so that more of the
// same file could probe otherwise.
bool probeHeader(ByteView bytes, SongRecord& record);
// The same for a module of kind extension `ext`, whatever the record's own.
bool probeHeader(ByteView bytes, std::string_view ext, SongRecord& record);

// How many bytes from its start the probe of a module of kind `ext` reads at most.
std::size_t probeReach(std::string_view ext);

// Opens the module by its real name and probes it. A module that cannot be opened gets a
// blank title and keeps its channel count. A file of no known kind is looked into as an
// archive: a packed module is probed from its member.
void probeModuleHeader(Program& p, SongRecord& record);

} // namespace bw
