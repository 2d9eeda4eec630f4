/*
 * Drawing changes only a model of the screen, and input is taken from terminal strokes, whole or
 * byte by byte. Writes pass through writeChar, which wraps at the window's right edge and scrolls
 * the window at its bottom. Byte reads go through a queue that is refilled only when empty, so it
 * holds the bytes of one stroke at most. Reads that may wait present the screen first, so the user
 * sees what was drawn.
 */
#include "platform/console.h"

#include <string>

namespace bw {

void Console::setWindow(int left, int top, int right, int bottom) {
    // A rectangle that is off the screen or inside out leaves the old window and cursor as they
    // were.
    if (left < 1 || top < 1 || right > screenColumns || bottom > screenRows || left > right ||
        top > bottom)
        return;
    left_ = left, top_ = top, right_ = right, bottom_ = bottom;
    screen_.cursorColumn = left_;
    screen_.cursorRow = top_;
}

void Console::clearWindow() {
    for (int r = top_; r <= bottom_; ++r)
        for (int c = left_; c <= right_; ++c) screen_.at(c, r) = {' ', attr};
    screen_.cursorColumn = left_;
    screen_.cursorRow = top_;
}

void Console::moveCursor(int column, int row) {
    // In a window whose left edge is 10, column 1 is screen column 10.
    int c = left_ + column - 1, r = top_ + row - 1;
    if (column < 1 || row < 1 || c > right_ || r > bottom_) return;
    screen_.cursorColumn = c;
    screen_.cursorRow = r;
}

void Console::scrollUp() {
    // Going from the top down, each row is read before it is overwritten. A window of one row
    // skips this loop and is only blanked.
    for (int r = top_; r < bottom_; ++r)
        for (int c = left_; c <= right_; ++c) screen_.at(c, r) = screen_.at(c, r + 1);
    for (int c = left_; c <= right_; ++c) screen_.at(c, bottom_) = {' ', attr};
}

void Console::nextRow() {
    if (screen_.cursorRow < bottom_)
        ++screen_.cursorRow;
    else
        scrollUp();
}

void Console::writeChar(uint8_t c) {
    switch (c) {
    case 7:
        tone();
        return;
    case 8:
        if (screen_.cursorColumn > left_) --screen_.cursorColumn;
        return;
    case 10:
        nextRow();
        return;
    case 13:
        screen_.cursorColumn = left_;
        return;
    default:
        break;
    }
    screen_.at(screen_.cursorColumn, screen_.cursorRow) = {c, attr};
    // The wrap comes at once, so filling the last cell of the bottom row already scrolls.
    if (++screen_.cursorColumn > right_) {
        screen_.cursorColumn = left_;
        nextRow();
    }
}

void Console::write(std::string_view text) {
    for (char c : text) writeChar(static_cast<uint8_t>(c));
}

void Console::writeNumber(long value, int width) {
    std::string digits = std::to_string(value);
    // Only short numbers are padded: 7 in width 3 gets two blanks, 1234 keeps its four digits.
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
    write(digits);
}

void Console::endLine() {
    screen_.cursorColumn = left_;
    nextRow();
}

uint8_t Console::readKey() {
    while (pending_.empty()) {
        present();
        Stroke s = terminal_.readStroke();
        if (s.kind == Stroke::Kind::key)
            for (uint8_t b : s.bytes) pending_.push_back(b);
    }
    uint8_t b = pending_.front();
    pending_.pop_front();
    return b;
}

bool Console::keyWaiting() {
    while (pending_.empty() && terminal_.strokeWaiting()) {
        Stroke s = terminal_.readStroke();
        if (s.kind == Stroke::Kind::key)
            for (uint8_t b : s.bytes) pending_.push_back(b);
    }
    return !pending_.empty();
}

bool Console::keyWithin(int waitMs) {
    if (!pending_.empty()) return true;
    present();
    return terminal_.strokeWithin(waitMs);
}

std::vector<uint8_t> Console::readStroke() {
    std::vector<uint8_t> stroke{readKey()};
    // The queue is not empty here, so this second read cannot block.
    if (stroke[0] == 0 && !pending_.empty()) stroke.push_back(readKey());
    return stroke;
}

// The reference is to last_, which the next call overwrites.
const Stroke& Console::readInput() {
    if (!pending_.empty()) {
        // The rest of a stroke that was read in part.
        last_ = Stroke{};
        last_.bytes.assign(pending_.begin(), pending_.end());
        pending_.clear();
        return last_;
    }
    present();
    last_ = terminal_.readStroke();
    return last_;
}

} // namespace bw
