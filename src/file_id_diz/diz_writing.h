#pragma once

#include <string>
#include <string_view>

#include "file_id_diz/diz_name.h"
#include "model/song_record.h"
#include "platform/os.h"

namespace bw {

// Whether a field holds something visible: a character from 33 to 126 or from 128 to 254
// (code page 437's letters and shapes; 255 is its blank).
bool holdsVisibleText(std::string_view field);

// Empties author, style and comment when they hold nothing visible.
void clearBlankFields(SongRecord& record);

// The bytes of FILE_ID.DIZ for a record, as writeFileIdDiz writes them (blank fields left out).
std::string fileIdDizText(const SongRecord& record);

// Clears the record's blank fields, then creates FILE_ID.DIZ in the current directory, where
// that name must be free. A failure ends the program with the runtime error report and leaves
// no FILE_ID.DIZ behind.
void writeFileIdDiz(Os& os, SongRecord& record);

} // namespace bw
