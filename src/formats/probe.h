#pragma once

#include <string>

#include "formats/module_kind.h"
#include "model/song_record.h"
#include "platform/byte_view.h"

namespace bw {

// Sets the record's title (always 32 characters, blank-padded) and, where the kind has a rule
// and the module holds the bytes it needs, its channel count, from the module's bytes.
// Answers false when the bytes end before all that the probe looks for, so that more of the
// same file could probe otherwise.
bool probeHeader(ByteView bytes, SongRecord& record);
// The title of a kind's field alone, 32 characters, blank-padded, without the rest of a probe.
BoundedString<32> readTitle(ByteView& bytes, const TitleField& field);
// How many bytes from its start the probe of a module of a kind reads at most, in one look.
std::size_t probeReach(const KindInfo& kind);

} // namespace bw
