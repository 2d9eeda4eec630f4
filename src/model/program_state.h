#pragma once

#include <cstdint>
#include <string>

#include "model/bounded_string.h"
#include "model/keys.h"
#include "model/song_text.h"

namespace bw {

// The song text's scroll position is the centre of its 15 lines: 8 shows lines 1 to 15, where
// each module's text starts; the last shows the last line a text can hold at the bottom.
constexpr int16_t firstSongScroll = 8;
constexpr int16_t lastSongScroll = songTextLines - 1 - 7;

struct EditField {
    BoundedString<255> text;
    BoundedString<255> loaded; // the record's value when it was put into the field
    uint8_t column = 0;
    uint8_t row = 0;
    uint8_t maxLength = 0;
    bool typed = false; // a key changed the text since it was put into the field
};

struct ProgramState {
    int32_t fileCount = 0;
    int32_t folderCount = 0;
    // The row under the cursor: a file from 1 to fileCount, a folder from 1 - folderCount
    // to 0 (the folders stand above the files).
    int32_t currentIndex = 0;
    int64_t totalBytes = 0;
    KeyCode lastKey = 0;
    bool editMode = false;
    bool executeAsked = false; // a key asked for the batch (Enter on a file)
    bool rescanning = false;
    // The bottom bar, first to last: a prompt being typed, the message of the last key
    // (cleared at the next key), the standing notices, the current row's real name.
    std::string prompt;
    std::string keyMessage;
    bool findPrompt = false;     // Alt-F asks for a text to find
    std::string findText;        // the text the last find looked for, for Alt-N
    std::string keptSaveFailure; // why the last save of the descriptions failed; empty if none
    // The directory the records belong to, by its path when last seen, and its device and
    // inode as taken at that path (keptIdentityPath), so that a directory moved while the
    // program runs is followed to its new path and its kept file.
    std::string keptDirectory;
    std::string keptIdentityPath;
    uint64_t keptDevice = 0, keptInode = 0;
    int16_t songScroll = firstSongScroll;
};

} // namespace bw
