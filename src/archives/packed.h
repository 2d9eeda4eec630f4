#pragma once

#include <string>

#include "archives/archive_members.h"
#include "model/song_record.h"
#include "model/song_text.h"
#include "platform/os.h"

namespace bw {

// Fills a record from a look into its file: for a packed module the member's name and kind,
// the title and channels from its bytes, and, where the record holds no description, the
// fields of a FILE_ID.DIZ of the writer's form. Any other file keeps no member.
void takePackedLook(const ArchiveLook& look, SongRecord& record);

// The song text of a looked-into file: a packed module's names, then a FILE_ID.DIZ that is
// not of the writer's form under a line that says whose it is; an archive's module members;
// one line for an archive that cannot be read. A plain file leaves the buffer blank.
void readPackedSongText(const ArchiveLook& look, SongTextBuffer& buf);

// The look that probing needs: the module member as far as its kind's probe reads a file.
ArchiveLook lookForProbe(Os& os, const std::string& realName, const Cancel& cancel = {});
// The look that the probe and the song text need: the member as far as both read.
ArchiveLook lookForText(Os& os, const std::string& realName, const Cancel& cancel = {});

// The line above a FILE_ID.DIZ shown in the song text.
constexpr std::string_view dizShownHeading = "-- the archive's FILE_ID.DIZ --";

} // namespace bw
