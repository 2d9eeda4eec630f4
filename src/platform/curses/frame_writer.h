#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

using ShownRow = std::array<ShownCell, screenColumns>;
using ShownRows = std::array<ShownRow, screenRows>;

// A band of rows that moves by `shift` rows: the row r of the new frame shows what row
// r + shift showed (up for a positive shift). A shift of 0 is no scroll.
struct RowShift {
    int top = 0, bottom = 0, shift = 0;
};

// Turns each new frame into the fewest bytes it can: only cells that look different, the
// cheapest move to each (or the few cells between written again), only the colour half that
// changed, and the cursor placed once at the end. Where a band of rows moved, it lets the
// terminal scroll them when that with the cells still to write costs less. It keeps what the
// terminal shows and its pen, so nothing needs resetting between frames. Blanks are written,
// never erased: an erased cell's background cannot be read back from a terminal to test it,
// so the rows a scroll brings in are written whole.
class FrameWriter {
  public:
    explicit FrameWriter(TerminalCodes& codes) : codes_(codes) {}

    // Appends to `out` what brings the terminal from what it shows to `now`.
    void frame(const Screen& now, const Looks& looks, std::string& out);
    // What the terminal shows, its pen and its cursor are no longer known (someone else wrote
    // on it, or it was handed back): the next frame clears and draws everything.
    void forget() { known_ = false; }
    // Every change drawn row by row, as on a terminal that cannot scroll.
    void neverScroll() { scrolls_ = false; }

  private:
    // What the terminal shows, as far as it is known, and its pen and cursor.
    struct Shown {
        ShownRows cells{};
        Look pen;
        int row = -1, column = -1; // -1: not known
    };

    void clearAll(std::string& out);
    // The pen each cell is drawn with when a frame is drawn one look at a time.
    using RowPens = std::array<std::array<Look, screenColumns>, screenRows>;
    // Row by row, or one look at a time (each pen's cells all over the screen before the next
    // pen), which saves colour codes where looks alternate along the rows.
    void drawChanges(const ShownRows& want, const Screen& now, const RowPens* byLook,
                     std::string& out);
    // The changed cells of a row, or those of them whose number in `pens` is `pen`.
    void drawRow(int row, const ShownRow& want, const std::array<uint8_t, screenColumns>* pens,
                 uint8_t pen, std::string& out);
    int lastColumn(int row) const;
    void scrollBand(RowShift band, std::string& out);
    void setPen(Look look, bool blank, std::string& out);
    size_t penCost(Look from, Look look);
    std::vector<size_t> shortestPenOrder(Look start, const std::vector<Look>& looks,
                                         const std::vector<size_t>& which, Look end);
    void moveTo(int row, int column, std::string& out);
    bool writesAsIs(const ShownCell& cell) const;

    TerminalCodes& codes_;
    bool known_ = false, scrolls_ = true;
    Shown shown_;
    Shown before_, drawn_; // the rows a frame's ways change, kept aside while it tries them
    RowPens rowPens_;
    std::string penCode_;
    int cursorVisible_ = -1;
};

} // namespace bw
