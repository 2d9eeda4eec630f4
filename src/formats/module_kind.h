#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/text_fields.h"
#include "model/song_record.h"
#include "model/song_text.h"
#include "platform/byte_view.h"

namespace bw {

// Every title is shown this many characters wide, blank-padded.
constexpr std::size_t titleWidth = 32;

// Where a kind keeps its song's name.
struct TitleField {
    std::size_t offset = 0;
    std::size_t length = 0;  // never more than titleWidth
    bool endsAtZero = false; // else a zero byte inside the field is a blank
};

// How much of a file the probe reads. Every field rule but the ULT scan and the IT pattern
// walk looks at the first 1,081 bytes.
struct ProbeReach {
    static constexpr std::size_t wholeFile = SIZE_MAX; // read as far as the probe goes
    std::size_t head = 2048;
    // When the head ends before the probe is complete: read this much once more (0: never).
    std::size_t retry = 0;
};

struct KindInfo;

// The title and channel probe of a kind: sets the record's title and, when the bytes decide
// it, its channel count; false when the bytes end before all the probe looks for.
using ProbeRule = bool (*)(ByteView bytes, const KindInfo& kind, SongRecord& record);

// The probe and the song text from one reading of the module: a blanked buffer filled.
using ProbeWithText = void (*)(ByteView bytes, const KindInfo& kind, SongRecord& record,
                               SongTextBuffer& buf);

// The probe by the row's title field and channel rule.
bool probeFields(ByteView bytes, const KindInfo& kind, SongRecord& record);

// Everything that differs from one kind to the next: how it is listed and how it is read.
struct KindInfo {
    std::string_view ext;
    uint8_t listAttr = 0; // the colour of its rows in the file list
    TitleField title;
    // The channel count, when the module holds what decides it.
    std::optional<uint8_t> (*channels)(ByteView&) = nullptr;
    // Fills a blanked buffer with the module's song text.
    void (*readText)(ByteView&, SongTextBuffer&) = nullptr;
    bool textNeedsFile = true; // false: the text is a fixed notice
    ProbeReach reach{};
    // From this file size on, a channel count the rule does not find is never found, so the
    // probe is complete without it.
    std::size_t channelsSettledAt = SIZE_MAX;
    ProbeRule probe = probeFields;
    // For a kind whose reading costs far more than taking the two from it, both from one
    // reading; none where the probe and the song text are read apart.
    ProbeWithText probeWithText = nullptr;
    // Where a module of the kind keeps its free text, so that two modules that differ only
    // there hold the same music; none for a kind whose text libopenmpt alone knows.
    TextFieldRule textFields = nullptr;
};

// Every kind, in the order the fuzz inputs number them.
std::span<const KindInfo> moduleKinds();

// The kind whose extension equals `ext` exactly; nullptr for any other text, lower case
// included.
const KindInfo* findKind(std::string_view ext);

// The row of every other format libopenmpt reads; its `ext` is empty, as a file's kind is the
// extension of its short name.
const KindInfo& openmptKind();

// The kind of a file: the row whose extension is its short name's `ext`, else the libopenmpt
// row when libopenmpt reads the extension of its real name; nullptr when neither.
const KindInfo* findKind(std::string_view ext, std::string_view realName);

// The kind of a listed file or of its record, by its short name's extension and real name.
template <class Named> const KindInfo* kindOf(const Named& file) {
    return findKind(file.ext.view(), file.realName);
}

} // namespace bw
