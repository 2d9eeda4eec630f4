/*
 * Sorts the fields by offset, then merges them in place in one pass.
 */
#include "formats/text_fields.h"

#include <algorithm>

namespace bw {

void settleTextFields(TextFields& fields) {
    std::sort(fields.begin(), fields.end(),
              [](const TextField& a, const TextField& b) { return a.offset < b.offset; });
    std::size_t kept = 0;
    for (const TextField& f : fields) {
        if (kept > 0) {
            TextField& last = fields[kept - 1];
            // Equality joins touching fields: 0+20 and 20+8 become 0+28. The max keeps the length
            // of a field that encloses a later one.
            if (f.offset <= last.offset + last.length) {
                last.length = std::max(last.length, f.offset + f.length - last.offset);
                continue;
            }
        }
        fields[kept++] = f;
    }
    fields.resize(kept);
}

} // namespace bw
