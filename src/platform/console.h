#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/screen.h"
#include "platform/terminal.h"

namespace bw {

// The 80 by 25 text console: every drawing operation changes the screen model only; the
// terminal presents it before each key read.
class Console {
  public:
    explicit Console(Terminal& terminal) : terminal_(terminal) {}

    uint8_t attr = 0; // the current attribute, used by every write and clear

    void setWindow(int left, int top, int right, int bottom);
    void clearWindow();
    void moveCursor(int column, int row); // window-relative; outside the window is ignored
    void write(std::string_view text);
    void writeChar(uint8_t c);
    void writeNumber(long value, int width = 0);
    void endLine();

    int whereColumn() const { return screen_.cursorColumn - left_ + 1; }
    int whereRow() const { return screen_.cursorRow - top_ + 1; }

    // Direct access to a screen cell, as the text screen memory gives it (1-based).
    Cell& cell(int column, int row) { return screen_.at(column, row); }
    const Screen& screen() const { return screen_; }

    void setPalette(int reg, Rgb rgb) { screen_.palette[reg & 15] = rgb; }
    void restorePalette() { screen_.palette = standardPalette; }
    void flipCursor() { screen_.cursorVisible = !screen_.cursorVisible; }
    void setCursorVisible(bool visible) { screen_.cursorVisible = visible; }

    // Keyboard and speaker.
    uint8_t readKey();
    bool keyWaiting();
    // Shows the screen and waits at most `waitMs` for a key; true when one is waiting.
    bool keyWithin(int waitMs);
    std::vector<uint8_t> readStroke(); // one whole stroke, both bytes of an extended key
    void tone() { terminal_.bell(); }
    void present() { terminal_.present(screen_); }

    Terminal& terminal() { return terminal_; }

  private:
    void scrollUp();
    void nextRow();

    Terminal& terminal_;
    Screen screen_;
    int left_ = 1, top_ = 1, right_ = screenColumns, bottom_ = screenRows;
    std::deque<uint8_t> pending_;
};

} // namespace bw
