#pragma once

#include <string>
#include <string_view>

#include "formats/module_kind.h"
#include "model/song_text.h"
#include "platform/byte_view.h"
#include "platform/module_file.h"

namespace bw {

// Blanks the buffer and fills it with the names of a module of `kind` held in `bytes`. No kind
// leaves it blank, without an end mark.
void readSongText(const KindInfo* kind, ByteView bytes, SongTextBuffer& buf);
// The same for the kind whose extension is `ext`.
void readSongText(std::string_view ext, ByteView bytes, SongTextBuffer& buf);

// The song text of a module of `kind` as the program shows it, from the opened file: a file
// that could not be opened gives one line saying why.
void readModuleSongText(const KindInfo* kind, const ModuleFile& file, SongTextBuffer& buf);

// The probe and the song text of an opened module of `kind` together, from one reading where
// the kind has one: the record is probed only where the file is open.
void readModule(const KindInfo& kind, const ModuleFile& file, SongRecord& record,
                SongTextBuffer& buf);

// "(cannot open: REASON)" from line 1, a long reason broken at blanks, then the end mark.
void writeCannotOpenText(SongTextBuffer& buf, const std::string& reason);

} // namespace bw
