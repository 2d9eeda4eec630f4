#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/song_text.h"
#include "platform/byte_view.h"

namespace bw {

// The kinds of module, told apart by the short extension alone, never by the contents.
enum class ModuleKind { none, mod, s3m, stm, six69, mtm, xm, ult, far, it };

// Every title is shown this many characters wide, blank-padded.
constexpr std::size_t titleWidth = 32;

// Where a kind keeps its song's name.
struct TitleField {
    std::size_t offset = 0;
    std::size_t length = 0;  // never more than titleWidth
    bool endsAtZero = false; // else a zero byte inside the field is a blank
};

// Everything that differs from one kind to the next: how it is listed and how it is read.
struct KindInfo {
    ModuleKind kind = ModuleKind::none;
    std::string_view ext;
    uint8_t listAttr = 0; // the colour of its rows in the file list
    TitleField title;
    // The channel count, when the module holds what decides it.
    std::optional<uint8_t> (*channels)(ByteView&) = nullptr;
    // Fills a blanked buffer with the module's song text.
    void (*readText)(ByteView&, SongTextBuffer&) = nullptr;
    bool textNeedsFile = true; // false: the text is a fixed notice
};

// Every kind, in the order the fuzz inputs number them.
std::span<const KindInfo> moduleKinds();

// The kind whose extension equals `ext` exactly; nullptr for any other text, lower case
// included.
const KindInfo* findKind(std::string_view ext);
ModuleKind moduleKind(std::string_view ext);

} // namespace bw
