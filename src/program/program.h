#pragma once

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "model/file_table.h"
#include "model/playing.h"
#include "model/program_state.h"
#include "model/settings.h"
#include "model/song_record.h"
#include "model/song_text.h"
#include "model/walk.h"
#include "platform/claimed_work.h"
#include "platform/console.h"
#include "platform/os.h"
#include "program/playback.h"

namespace bw {

// The probe of the listed records, which goes on behind the browser after the first frame.
// Its threads write only a record's probed fields (title, channels, packed member) and
// leave the description a packed module's FILE_ID.DIZ gives for the browser to take in.
struct ListProbe {
    ClaimedWork work;
    std::mutex mutex;
    std::vector<std::pair<std::size_t, SongRecord>> descriptions;
    bool behind = false; // the threads were started for this list
};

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
    WalkState walk;
    std::string notice; // one line on the bottom bar while it is set
    // Descriptions that could not be saved when the exit screen let the records go, for
    // standard error once the terminal is given back.
    std::string unsavedAtExit;
    Playing playing;
    // Set while a save of the descriptions waits for another Blurbwright's lock: the key wait
    // calls it again now and then, so that keys go on meanwhile.
    void (*retryKeptSave)(Program&) = nullptr;
    Playback* playback = nullptr; // none: nothing can play
    // Last, so that its threads end before anything they read goes.
    ListProbe probe;

    // The record of the file under the cursor; follows currentIndex by construction. Only
    // while the cursor is on a file.
    SongRecord& current() { return records[state.currentIndex - 1]; }
    FileEntry& currentEntry() { return table[state.currentIndex]; }
    bool onFile() const { return state.currentIndex >= 1 && state.currentIndex <= state.fileCount; }
    // The folder under the cursor, none on a file or an empty list.
    const FolderEntry* currentFolder() const { return folderAt(state.currentIndex); }
    // The folder of list row `index` (1 - folderCount to 0), none for any other row.
    const FolderEntry* folderAt(int index) const {
        const int k = index + state.folderCount - 1;
        return index <= 0 && k >= 0 ? &table.folders[static_cast<std::size_t>(k)] : nullptr;
    }
    int firstRow() const { return 1 - state.folderCount; }
    // Whether the list is of the start directory, where a list with nothing in it ends the
    // program; below it the browser goes on.
    bool atStart() { return walk.start.empty() || os.currentDirectory() == walk.start; }
    int lastRow() const { return state.fileCount; }
};

} // namespace bw
