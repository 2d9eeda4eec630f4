#pragma once

#include <cerrno>
#include <string>
#include <vector>

#include "model/bounded_string.h"
#include "platform/fault.h"
#include "program/program.h"

namespace bw {

// What the user typed for one file, kept on disk: the n-th table entry of a real name.
struct KeptDescription {
    std::string realName;
    int occurrence = 1;
    BoundedString<32> author;
    BoundedString<32> style;
    BoundedString<40> comment;
    BoundedString<8> date;
};

// Larger kept files are not read: no directory of modules needs that much.
constexpr std::size_t keptFileLimit = 16u << 20;

// $XDG_STATE_HOME/blurbwright, else ~/.local/state/blurbwright; empty when neither is known.
std::string keptStateDirectory(Os& os);
// The state file of a directory (directory = its real path).
std::string keptFilePath(Os& os, const std::string& directory);
// The same file with what reading it gave, so that finding it and reading it is one read.
struct KeptFile {
    std::string path; // empty when there is no state directory
    OsError err = OsError::ofErrno(ENOENT);
    std::string bytes;
};
KeptFile findKeptFile(Os& os, const std::string& directory);
// Everything safely readable; notice set when something was skipped.
std::vector<KeptDescription> readKeptDescriptions(Os& os, const std::string& directory,
                                                  std::string& notice);
// Removes the file (no fault also when there was none).
Fault forgetKeptDescriptions(Os& os, const std::string& directory);

// True when a record holds anything but blanks in one of its four typed fields.
bool isDescribed(const SongRecord& record);

// Gives each record whose position is set in `fresh` (every record when it is empty) its
// kept description; a kept file not read in full is kept aside and written anew.
void restoreKeptDescriptions(Program& p, const std::vector<bool>& fresh = {});
// Saves what this run changed into the directory's file under a lock: the file as it is now,
// with each field this run changed since it last read or wrote it, and without the entries of
// files gone from disk. The records take the fields that only the file changed. A file that
// was not read in full is kept aside first.
void keepDescriptions(Program& p);
// True while a write failed and the next store must try again.
bool keptWritePending(const Program& p);
// The records whose fields are not saved, in the kept file's form after a line that says where
// they belong; empty when everything is saved.
std::string unsavedDescriptions(Program& p);
// Before the records are let go: saves what no save has taken in yet (the fields read back
// from a packed module's FILE_ID.DIZ, a save that failed), then answers what is still unsaved.
std::string keepBeforeExit(Program& p);

} // namespace bw
