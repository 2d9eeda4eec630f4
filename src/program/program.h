#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/file_table.h"
#include "model/playing.h"
#include "model/program_state.h"
#include "model/settings.h"
#include "model/song_record.h"
#include "model/song_text.h"
#include "platform/console.h"
#include "platform/os.h"
#include "program/playback.h"

namespace bw {

// Everything the program knows, passed by reference to every operation: the shared records
// of model with the console and the OS services of platform.
struct Program {
    Program(Os& os, Terminal& terminal) : os(os), console(terminal) {}

    Os& os;
    Console console;
    Settings settings;
    FileTable table;
    // The song record list: position k is records[k - 1]. From a scan's matching to the end of
    // the browse loop it describes table entry k; a batch drops the records of the modules it
    // deleted, and the next scan matches the rest to the new table.
    std::vector<SongRecord> records;
    SongTextBuffer songText;
    // The look into the current archive for its song text was abandoned for a key: it is taken
    // up again once that key is dealt with, unless the key moved on.
    bool songTextAbandoned = false;
    std::array<EditField, 5> editFields; // 1 to 4
    uint8_t currentField = 1;
    ProgramState state;
    std::string notice; // one line on the bottom bar while it is set
    // Descriptions that could not be saved when the exit screen let the records go, for
    // standard error once the terminal is given back.
    std::string unsavedAtExit;
    Playing playing;
    // Set while a save of the descriptions waits for another Blurbwright's lock: the key wait
    // calls it again now and then, so that keys go on meanwhile.
    void (*retryKeptSave)(Program&) = nullptr;
    Playback* playback = nullptr; // none: nothing can play

    // The record of the file under the cursor; follows currentIndex by construction.
    SongRecord& current() { return records[state.currentIndex - 1]; }
    FileEntry& currentEntry() { return table[state.currentIndex]; }
};

} // namespace bw
