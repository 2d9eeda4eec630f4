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

    // Keyboard, mouse and speaker. readKey, keyWaiting and readStroke see key strokes only: a
    // paste or a mouse report on their way is dropped.
    uint8_t readKey();
    bool keyWaiting();
    // Shows the screen and waits at most `waitMs` for a key; true when one is waiting.
    bool keyWithin(int waitMs);
    std::vector<uint8_t> readStroke(); // one whole stroke, both bytes of an extended key
    // The next stroke of any kind, kept as the last input (what a paste typed, where a mouse
    // report was).
    const Stroke& readInput();
    const Stroke& lastInput() const { return last_; }
    void tone() { terminal_.bell(); }
    void present() { terminal_.present(screen_); }

    // The terminal taken over (the first cycle), handed back while a child program runs and
    // taken again, showing the screen as it is by then.
    void startTerminal() { terminal_.start(); }
    void suspendTerminal() { terminal_.suspend(); }
    void resumeTerminal() {
        terminal_.resume();
        present();
    }
    // While suspended: a line below what the child printed, and a wait for one key stroke.
    void suspendedMessage(std::string_view line) { terminal_.suspendedMessage(line); }
    void waitSuspendedKey() { terminal_.waitSuspendedKey(); }
    bool suspendedKeyTyped() { return terminal_.suspendedKeyTyped(); }

  private:
    void scrollUp();
    void nextRow();

    Terminal& terminal_;
    Screen screen_;
    int left_ = 1, top_ = 1, right_ = screenColumns, bottom_ = screenRows;
    std::deque<uint8_t> pending_;
    Stroke last_;
};

} // namespace bw
