#include "modules/probe.h"

#include <array>

#include "modules/channel_rules.h"
#include "modules/module_kind.h"

namespace bw {

namespace {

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

// The probe reads only the head of a module: every rule but the ULT scan and the IT pattern
// walk looks at the first 1,081 bytes, and the ULT scan seldom goes further than a sound
// header. An IT module is mapped, so the walk costs only the pages of its patterns.
constexpr std::size_t probeHead = 2048;
constexpr std::size_t ultProbeHead = 32 * 1024;

std::size_t probeReach(ModuleKind kind) {
    switch (kind) {
    case ModuleKind::ult:
        return ultProbeHead;
    case ModuleKind::it:
        return SIZE_MAX;
    default:
        return probeHead;
    }
}

} // namespace

std::string moduleFileName(const SongRecord& record) {
    return shortFileName(record.name.view(), record.ext.view());
}

bool probeHeader(ByteView bytes, SongRecord& record) {
    const KindInfo* kind = findKind(record.ext.view());
    if (!kind) {
        record.title = std::string(titleWidth, ' ');
        return true;
    }
    record.title = readTitle(bytes, kind->title);
    auto channels = kind->channels(bytes);
    if (channels) record.channels = *channels;
    bool titleHeld = bytes.size() >= kind->title.offset + kind->title.length;
    if (kind->kind == ModuleKind::mod) return titleHeld && bytes.size() > modChannelTag;
    if (kind->kind == ModuleKind::ult)
        return titleHeld && (channels || bytes.size() >= ultScanReach);
    return titleHeld && channels;
}

void probeModuleHeader(Program& p, SongRecord& record) {
    ModuleKind kind = moduleKind(record.ext.view());
    record.title = std::string(titleWidth, ' ');
    if (kind == ModuleKind::none) return;
    const std::string& name = record.realName;
    std::size_t head = probeReach(kind);
    auto file = head == SIZE_MAX ? p.os.openModule(name) : p.os.openModuleHead(name, head);
    if (!file->ok()) return;
    if (probeHeader(file->view(), record) || file->size() < head) return;
    // Only a broken ULT header reaches here: its channel count, if any, lies further on.
    auto more = p.os.openModuleHead(name, ultScanReach);
    if (more->ok()) probeHeader(more->view(), record);
}

} // namespace bw
