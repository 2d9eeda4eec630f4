#include "formats/module_kind.h"

#include <algorithm>
#include <cctype>

#include "formats/far.h"
#include "formats/it.h"
#include "formats/mod.h"
#include "formats/mtm.h"
#include "formats/openmpt_formats.h"
#include "formats/s3m.h"
#include "formats/six69.h"
#include "formats/stm.h"
#include "formats/ult.h"
#include "formats/xm.h"

namespace bw {

namespace {

// One row a kind; the fuzz inputs and seeds number the kinds by their place here.
constexpr KindInfo kinds[] = {
    // A file that holds the format tag but no known one has no channel count to find.
    {.ext = "MOD",
     .listAttr = 9,
     .title = modTitle,
     .channels = modChannels,
     .readText = readModText,
     .channelsSettledAt = modChannelTag + 1,
     .textFields = modTextFields},
    {.ext = "S3M",
     .listAttr = 10,
     .title = s3mTitle,
     .channels = s3mChannels,
     .readText = readS3mText,
     .textFields = s3mTextFields},
    {.ext = "STM",
     .listAttr = 14,
     .title = stmTitle,
     .channels = stmChannels,
     .readText = readStmText,
     .textFields = stmTextFields},
    {.ext = "669",
     .listAttr = 15,
     .title = six69Title,
     .channels = six69Channels,
     .readText = readSix69Text,
     .textFields = six69TextFields},
    {.ext = "MTM",
     .listAttr = 13,
     .title = mtmTitle,
     .channels = mtmChannels,
     .readText = readMtmText,
     .textFields = mtmTextFields},
    {.ext = "XM",
     .listAttr = 11,
     .title = xmTitle,
     .channels = xmChannels,
     .readText = readXmText,
     .textFields = xmTextFields},
    // A broken header's channel count, if any, lies further on than the head.
    {.ext = "ULT",
     .listAttr = 12,
     .title = ultTitle,
     .channels = ultChannels,
     .readText = readUltText,
     .reach = {.head = ultProbeHead, .retry = ultScanReach},
     .channelsSettledAt = ultScanReach,
     .textFields = ultTextFields},
    {.ext = "FAR",
     .listAttr = 5,
     .title = farTitle,
     .channels = farChannels,
     .readText = readFarText,
     .textNeedsFile = false,
     .textFields = farTextFields},
    // The file is read as the walk goes, so it costs only the reads of its patterns.
    {.ext = "IT",
     .listAttr = 6,
     .title = itTitle,
     .channels = itChannels,
     .readText = readItText,
     .reach = {.head = ProbeReach::wholeFile},
     .textFields = itTextFields},
};

// Every other format libopenmpt reads, one row for them all: light grey, a colour no other
// kind has. libopenmpt decides the title and channels, so the row's own probe does.
constexpr KindInfo openmptFormats{.ext = "",
                                  .listAttr = 7,
                                  .title = {},
                                  .readText = readOpenmptText,
                                  .reach = {.head = openmptReach},
                                  .probe = probeOpenmpt,
                                  .probeWithText = readOpenmptModule};

// The extension of a real name: what follows its last point, as for its short name.
std::string_view realExtension(std::string_view realName) {
    std::size_t dot = realName.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : realName.substr(dot + 1);
}

} // namespace

const KindInfo& openmptKind() {
    return openmptFormats;
}

const KindInfo* findKind(std::string_view ext, std::string_view realName) {
    if (const KindInfo* kind = findKind(ext)) return kind;
    const std::string_view real = realExtension(realName);
    for (const auto& kind : kinds) // one of ours under a short name of no kind stays ours
        if (std::equal(
                real.begin(), real.end(), kind.ext.begin(), kind.ext.end(),
                [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
            return nullptr;
    return openmptReadsExtension(real) ? &openmptFormats : nullptr;
}

std::span<const KindInfo> moduleKinds() {
    return kinds;
}

const KindInfo* findKind(std::string_view ext) {
    for (const auto& kind : kinds)
        if (ext == kind.ext) return &kind;
    return nullptr;
}

} // namespace bw
