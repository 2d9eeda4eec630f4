/*
 * Holds one table row per module kind and looks rows up by extension. A row ties the extension to
 * its list colour, its title field and two function pointers, so the header probe and the song
 * text loader find a row once and then work through it. The table is constant, so pointers and
 * spans into it stay valid for the whole run.
 */
#include "modules/module_kind.h"

#include <array>

#include "modules/channel_rules.h"
#include "modules/far_text.h"
#include "modules/it_module.h"
#include "modules/sample_table_readers.h"
#include "modules/scanning_readers.h"

namespace bw {

namespace {

// The array size must match the number of rows: a spare one would have an empty ext, which
// findKind("") would match, and null function pointers. A title length above titleWidth would
// overrun the probe's buffer. FAR's lambda drops the bytes its reader does not take.
constexpr std::array<KindInfo, 9> kinds{{
    {.kind = ModuleKind::mod,
     .ext = "MOD",
     .listAttr = 9,
     .title = {.offset = 0, .length = 20},
     .channels = modChannels,
     .readText = readModText},
    {.kind = ModuleKind::s3m,
     .ext = "S3M",
     .listAttr = 10,
     .title = {.offset = 0, .length = 28},
     .channels = s3mChannels,
     .readText = readS3mText},
    {.kind = ModuleKind::stm,
     .ext = "STM",
     .listAttr = 14,
     .title = {.offset = 0, .length = 20},
     .channels = stmChannels,
     .readText = readStmText},
    {.kind = ModuleKind::six69,
     .ext = "669",
     .listAttr = 15,
     .title = {.offset = 2, .length = 31},
     .channels = six69Channels,
     .readText = read669Text},
    {.kind = ModuleKind::mtm,
     .ext = "MTM",
     .listAttr = 13,
     .title = {.offset = 4, .length = 20, .endsAtZero = true},
     .channels = mtmChannels,
     .readText = readMtmText},
    {.kind = ModuleKind::xm,
     .ext = "XM",
     .listAttr = 11,
     .title = {.offset = 17, .length = 20},
     .channels = xmChannels,
     .readText = readXmText},
    {.kind = ModuleKind::ult,
     .ext = "ULT",
     .listAttr = 12,
     .title = {.offset = 15, .length = 31},
     .channels = ultChannels,
     .readText = readUltText},
    {.kind = ModuleKind::far,
     .ext = "FAR",
     .listAttr = 5,
     .title = {.offset = 4, .length = titleWidth, .endsAtZero = true},
     .channels = farChannels,
     .readText = [](ByteView&, SongTextBuffer& buf) { readFarText(buf); },
     .textNeedsFile = false},
    {.kind = ModuleKind::it,
     .ext = "IT",
     .listAttr = 6,
     .title = {.offset = itSongName, .length = itSongNameLength, .endsAtZero = true},
     .channels = itChannels,
     .readText = readItText},
}};

} // namespace

std::span<const KindInfo> moduleKinds() {
    return kinds;
}

const KindInfo* findKind(std::string_view ext) {
    for (const auto& kind : kinds)
        if (ext == kind.ext) return &kind;
    return nullptr;
}

// An unknown extension gives none, so callers need no null check.
ModuleKind moduleKind(std::string_view ext) {
    const KindInfo* kind = findKind(ext);
    return kind ? kind->kind : ModuleKind::none;
}

} // namespace bw
