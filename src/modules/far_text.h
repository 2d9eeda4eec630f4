#pragma once

#include "model/song_text.h"

namespace bw {

// Farandole modules are not read: a fixed notice.
void readFarText(SongTextBuffer& buf);

} // namespace bw
