#pragma once

#include "model/song_text.h"
#include "platform/byte_view.h"

namespace bw {

// Readers of names in a table of fixed-size records. Each expects a blanked buffer, writes
// the n-th name into line n and puts the end mark after the last; a record the module does
// not hold in full, and every one after it, is left out.
void readModText(ByteView& bytes, SongTextBuffer& buf);
void readStmText(ByteView& bytes, SongTextBuffer& buf);
void readMtmText(ByteView& bytes, SongTextBuffer& buf);
void read669Text(ByteView& bytes, SongTextBuffer& buf);
void readS3mText(ByteView& bytes, SongTextBuffer& buf);

} // namespace bw
