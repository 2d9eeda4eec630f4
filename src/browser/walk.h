#pragma once

#include <string>

#include "program/program.h"

namespace bw {

// Walking the collection. The list of a directory holds its folders (p.table.folders, in byte
// order of their real names, links to directories among them) above its files (p.table[1] to
// [fileCount], in the list's order): a walk of a tree in the order `--list -r` takes is a
// folder's files in list order, then its folders in byte order, depth first.

// Lists the current directory: the scan with its folders, the marks it had when it was left,
// its kept descriptions, the probe; the cursor on the row of `cursorOn` (a folder's or a
// file's real name) when there is one, else on the first file, else on the first folder.
// Draws the whole main screen.
void openCurrentDirectory(Program& p, const std::string& cursorOn = {});

// Enter on a folder row: the folder becomes the current directory. A folder that cannot be
// entered or read leaves everything as it was and says why on the bottom bar.
bool enterFolder(Program& p, const FolderEntry& folder);
// Enter on a file row that is a pack, an archive of more than one module: its module members
// become the list, read only. False for any other file.
bool enterPack(Program& p, int file);
// What the keys that would change a pack's rows say: "PACK.ZIP is read only".
std::string readOnlyNotice(const Program& p);
// Backspace: out of a pack, with the cursor on it; else up to the parent, the cursor on the folder
// left; nothing at the root.
void leaveToParent(Program& p);
// When the directory shown was removed meanwhile: up to the nearest directory still there.
void leaveRemovedDirectory(Program& p);

// Makes the browser show one file: enters `directory` (absolute, or relative to the start
// directory; "" is the start directory itself) and puts the cursor on the file of real name
// `realName` (on the first file when it is not listed). False, with the bottom bar saying
// why, when the directory cannot be entered; the browser then stays where it was.
bool showFile(Program& p, const std::string& directory, const std::string& realName);

// How many directories other than the current one hold marks of this run.
int foldersWithMarks(Program& p);

// The message of the quit question when other folders hold marks; empty when none do.
std::string marksElsewhereNotice(Program& p);

} // namespace bw
