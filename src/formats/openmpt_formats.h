#pragma once

#include <string_view>

#include "formats/module_kind.h"
#include "model/song_record.h"
#include "model/song_text.h"
#include "platform/byte_view.h"

namespace bw {

// Every other format libopenmpt reads, read through libopenmpt. Each call loads a module
// object of its own, so the readers run on any number of threads at once.

// The most of a file libopenmpt is given.
constexpr std::size_t openmptReach = std::size_t{64} << 20;

// Whether libopenmpt reads files of this extension (of the real name, any case); none does
// where libopenmpt is not found.
bool openmptReadsExtension(std::string_view ext);

// The title (metadata "title" in code page 437, cut to 32) and the channel count (at most
// 255); a file libopenmpt cannot read gets a blank title and keeps its count. Always complete.
bool probeOpenmpt(ByteView bytes, const KindInfo& kind, SongRecord& record);

// The message's lines, then the sample names, then the instrument names; a file libopenmpt
// cannot read says so in one line.
void readOpenmptText(ByteView& bytes, SongTextBuffer& buf);

// Both from one load of the module, as a listing needs them.
void readOpenmptModule(ByteView bytes, const KindInfo& kind, SongRecord& record,
                       SongTextBuffer& buf);

// The three above with the library given; nullptr (none found) reads as a file libopenmpt
// cannot read.
struct OpenmptLibrary;
void probeOpenmptWith(const OpenmptLibrary* lib, ByteView bytes, SongRecord& record);
void readOpenmptTextWith(const OpenmptLibrary* lib, ByteView& bytes, SongTextBuffer& buf);
void readOpenmptModuleWith(const OpenmptLibrary* lib, ByteView bytes, SongRecord& record,
                           SongTextBuffer& buf);

} // namespace bw
