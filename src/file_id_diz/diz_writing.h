#pragma once

#include <string>

#include "file_id_diz/diz_name.h"
#include "model/song_record.h"
#include "platform/os.h"

namespace bw {

// Empties author, style and comment when they hold nothing visible: no character from 33 to
// 126 or from 128 to 254.
void clearBlankFields(SongRecord& record);

// The bytes of FILE_ID.DIZ for a record, as writeFileIdDiz writes them (blank fields left out).
std::string fileIdDizText(const SongRecord& record);

// Clears the record's blank fields, then creates FILE_ID.DIZ in the current directory, where
// that name must be free. A failure ends the program with the runtime error report and leaves
// no FILE_ID.DIZ behind.
void writeFileIdDiz(Os& os, SongRecord& record);

} // namespace bw
