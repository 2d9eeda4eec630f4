#include "browser/find_next.h"

#include "browser/moves.h"
#include "browser/panels.h"
#include "browser/walk.h"
#include "find/tree_find.h"
#include "platform/work_pool.h"

namespace bw {

namespace {

// The row under the cursor as a place in the walk.
FindPlace cursorPlace(Program& p, const std::string& directory) {
    FindPlace place;
    place.directory = directory;
    // In a pack the rows are its members: the walk goes on from the pack itself.
    if (!p.walk.pack.empty())
        place.fileName = p.walk.pack;
    else if (p.onFile())
        place.file = static_cast<std::size_t>(p.state.currentIndex);
    else if (const FolderEntry* folder = p.currentFolder())
        place.folder = folder->realName;
    return place;
}

} // namespace

void findNextFile(Program& p) {
    const std::string& text = p.state.findText;
    const std::string here = p.os.currentDirectory();
    const std::string start = p.walk.start.empty() ? here : p.walk.start;
    const std::string shown = p.walk.shown.empty() ? here : p.walk.shown;
    std::string below;
    const std::string top = findTop(start, shown, below);
    // The kept descriptions go by real paths: the start's is one, and a walk from the current
    // directory starts where the program stands.
    const std::string topReal = top == start ? start : here;
    // What is being found stays on the bar while the find runs.
    p.state.prompt = std::string(findLabel) + text;
    drawRealName(p);
    p.console.present();
    p.state.prompt.clear();
    WorkPool pool(poolThreads(p.os));
    FindRun run{p.os, p.settings, pool, [&p] { return p.console.keyWaiting(); }};
    FindHit hit;
    switch (findNext(run, top, topReal, cursorPlace(p, below), FoldedText(text), hit)) {
    case FindEnd::notFound:
        p.state.keyMessage = "Not found: " + text;
        return;
    case FindEnd::stopped:
        return;
    case FindEnd::found:
        break;
    }
    const std::string directory =
        hit.directory.empty() ? top : (top.ends_with('/') ? top : top + "/") + hit.directory;
    if (!showFile(p, directory, hit.realName)) return;
    // A file that two patterns admit is listed twice: the find lands on the row it found.
    const int row = static_cast<int>(hit.file);
    if (row != p.state.currentIndex && row <= p.state.fileCount &&
        p.table[row].realName == hit.realName)
        goToFile(p, row);
}

} // namespace bw
