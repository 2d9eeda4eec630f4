#include "formats/probe.h"

#include <algorithm>
#include <array>

#include "formats/module_kind.h"

namespace bw {

// Bytes the file does not hold count as zeros, so a title cut by the end of the file ends in
// blanks. Control bytes other than zero are kept as they are.
BoundedString<32> readTitle(ByteView& bytes, const TitleField& field) {
    std::array<uint8_t, titleWidth> scratch{};
    bytes.seek(field.offset);
    bytes.readUpTo(scratch.data(), field.length);
    std::array<char, titleWidth> title;
    title.fill(' ');
    for (std::size_t i = 0; i < field.length; ++i) {
        if (scratch[i] == 0) {
            if (field.endsAtZero) break;
            continue;
        }
        title[i] = static_cast<char>(scratch[i]);
    }
    return std::string_view(title.data(), title.size());
}

bool probeFields(ByteView bytes, const KindInfo& kind, SongRecord& record) {
    record.title = readTitle(bytes, kind.title);
    auto channels = kind.channels(bytes);
    if (channels) record.channels = *channels;
    bool titleHeld = bytes.size() >= kind.title.offset + kind.title.length;
    return titleHeld && (channels || bytes.size() >= kind.channelsSettledAt);
}

std::size_t probeReach(const KindInfo& kind) {
    // A packed member has no second look: it gets the longer reach at once.
    return std::max(kind.reach.head, kind.reach.retry);
}

bool probeHeader(ByteView bytes, SongRecord& record) {
    const KindInfo* kind = kindOf(record);
    if (!kind) {
        record.title = std::string(titleWidth, ' ');
        return true;
    }
    return kind->probe(bytes, *kind, record);
}

} // namespace bw
