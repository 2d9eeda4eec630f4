#include "modules/far_text.h"

#include "modules/song_text_lines.h"

namespace bw {

void readFarText(SongTextBuffer& buf) {
    buf[1] = "     Farandole format";
    buf[2] = "      not supported";
    buf[3] = "    ( Sorry  Zeblin )";
    putEndMarks(buf, 4);
}

} // namespace bw
