#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/curses/terminal_codes.h"
#include "platform/screen.h"

namespace bw {

// How one attribute byte is drawn: terminal colour numbers (-1 the terminal's default) and bold.
struct Look {
    int16_t fg = -1, bg = -1;
    bool bold = false;
    bool operator==(const Look&) const = default;
};

using Looks = std::array<Look, 256>;

// A cell as the terminal shows it. Blanks keep only their background: their foreground shows
// nothing, so a change of it needs no bytes.
bool isBlankGlyph(uint8_t ch);

struct ShownCell {
    uint8_t ch = ' ';
    Look look;
    bool operator==(const ShownCell& o) const {
        return look == o.look && (ch == o.ch || (isBlankGlyph(ch) && isBlankGlyph(o.ch)));
    }
};
ShownCell shownCell(Cell cell, const Looks& looks);
// The UTF-8 bytes of a code page 437 byte's glyph.
const std::string& glyphBytes(uint8_t ch);

// Turns each new frame into the fewest bytes it can: only cells that look different, the
// cheapest move to each (or the few cells between written again), only the colour half that
// changed, and the cursor placed once at the end. It keeps what the terminal shows and its
// pen, so nothing needs resetting between frames. Blanks are written, never erased: an erased
// cell's background cannot be read back from a terminal to test it.
class FrameWriter {
  public:
    explicit FrameWriter(TerminalCodes& codes) : codes_(codes) {}

    // Appends to `out` what brings the terminal from what it shows to `now`.
    void frame(const Screen& now, const Looks& looks, std::string& out);
    // What the terminal shows, its pen and its cursor are no longer known (someone else wrote
    // on it, or it was handed back): the next frame clears and draws everything.
    void forget() { known_ = false; }

  private:
    void clearAll(std::string& out);
    void drawRow(int row, const std::array<ShownCell, screenColumns>& want, std::string& out);
    void setPen(Look look, bool blank, std::string& out);
    void moveTo(int row, int column, std::string& out);
    bool writesAsIs(const ShownCell& cell) const;

    TerminalCodes& codes_;
    bool known_ = false;
    std::array<std::array<ShownCell, screenColumns>, screenRows> shown_{};
    Look pen_;
    int row_ = -1, column_ = -1; // -1: not known
    int cursorVisible_ = -1;
};

} // namespace bw
