#pragma once

#include "model/song_text.h"
#include "platform/byte_view.h"

namespace bw {

// The song text readers, one per kind. Each expects a blanked buffer, writes the n-th name it
// finds into line n and puts the end mark after the last; a name whose bytes the module does
// not hold in full, and every one after it, is left out.

// Names in a table of fixed-size records.
void readModText(ByteView& bytes, SongTextBuffer& buf);
void readStmText(ByteView& bytes, SongTextBuffer& buf);
void readMtmText(ByteView& bytes, SongTextBuffer& buf);
void read669Text(ByteView& bytes, SongTextBuffer& buf);
void readS3mText(ByteView& bytes, SongTextBuffer& buf);

// Names found by walking through the module.
void readUltText(ByteView& bytes, SongTextBuffer& buf);
void readXmText(ByteView& bytes, SongTextBuffer& buf);

// Farandole modules are not read: a fixed notice.
void readFarText(SongTextBuffer& buf);

} // namespace bw
