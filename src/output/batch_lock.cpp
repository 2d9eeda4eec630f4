#include "output/batch_lock.h"

#include <cstring>

#include "program/screen_layout.h"

namespace bw {

namespace {

// How often the lock is tried again while the keyboard is watched for Esc.
constexpr int retryMilliseconds = 100;

void drawLockNotice(Program& p) {
    Console& c = p.console;
    c.attr = attr::question; // the colours of the yes/no question that was just answered
    c.setWindow(1, layout::currentListRow, static_cast<int>(std::strlen(lockNotice)) + 2,
                layout::currentListRow);
    c.clearWindow();
    c.moveCursor(2, 1);
    c.write(lockNotice);
    setWindow(c, layout::wholeScreen);
    c.present();
}

bool escPressed(Program& p) {
    while (p.console.keyWaiting())
        if (p.console.readStroke() == std::vector<uint8_t>{key::esc}) return true;
    return false;
}

} // namespace

bool waitForBatchLock(Program& p, FileLock& lock) {
    if (p.os.tryLockDirectory(lock) != LockAttempt::busy) return true;
    const Screen before = p.console.screen();
    const uint8_t attr = p.console.attr;
    drawLockNotice(p);
    bool locked = false;
    while (!escPressed(p)) {
        p.os.pause(retryMilliseconds);
        if (p.os.tryLockDirectory(lock) != LockAttempt::busy) {
            locked = true;
            break;
        }
    }
    for (int row = 1; row <= screenRows; ++row)
        for (int column = 1; column <= screenColumns; ++column)
            p.console.cell(column, row) = before.at(column, row);
    p.console.attr = attr;
    return locked;
}

} // namespace bw
