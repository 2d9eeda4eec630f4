#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace bw {

// The terminal's own sequences for moving and colouring, read once from its terminfo
// description and formatted on first use, so a frame costs no formatting it did before.
class TerminalCodes {
  public:
    // Reads the description the terminal library has set up for a terminal of this size.
    void read(int rows, int cols);

    bool canAddress() const { return !cup_.empty(); }
    int rowCount() const { return rows_; }
    int columnCount() const { return columns_; }

    // The shortest of the terminal's moves from one place to another (0-based; a column of -1
    // is a place on that row the terminal does not tell exactly, a row of -1 anywhere): one
    // code, or a move up or down and one along the row. Valid until the next call.
    const std::string& move(int fromRow, int fromColumn, int row, int column);
    // The shortest move to a row, to any column of it.
    std::string toRow(int fromRow, int fromColumn, int row);
    const std::string& foreground(int colour);
    const std::string& background(int colour);
    // Both halves in one sequence where the terminal's colour codes are SGR ones.
    void appendBothColours(std::string& out, int fg, int bg);
    std::string colourDefinition(int entry, Rgb rgb) const;

    // Scrolling, each empty where the terminal lacks it. A scroll region (0-based rows, both
    // included) leaves the cursor where the terminal chooses.
    bool hasScrollRegion() const { return !csr_.empty() && !ind_.empty() && !ri_.empty(); }
    bool hasLineInsertion() const;
    std::string scrollRegion(int top, int bottom) const;
    // `count` lines up (forward, at the region's bottom row) or down (reverse, at its top).
    std::string scrollForward(int count) const;
    std::string scrollReverse(int count) const;
    std::string insertLines(int count) const;
    std::string deleteLines(int count) const;

    // Tab stops of the program's own, at `stops` (0-based columns), in place of the
    // terminal's; moves to them may then take tabs. False where the terminal cannot set them.
    bool useTabStops(std::vector<int> stops);
    const std::vector<int>& tabStops() const { return tabStops_; }
    // Every tab stop cleared and the program's own set, on the top row; the cursor is left on
    // the last.
    std::string ownTabs() const;
    // Every tab stop cleared and the terminal's first ones set again, every `it` columns
    // across `width`; empty where no tab stop of the program's own was used.
    std::string defaultTabs(int width) const;

    // A character written `count` times in one code, where the terminal has one.
    bool canRepeat() const { return !rep_.empty(); }
    std::string repeat(uint8_t ch, int count) const;

    std::string resetAttributes, boldOn, clearScreen, hideCursor, showCursor;
    std::string originalColours, normalScreen;
    bool pendingWrap = false; // xenl: the last column leaves the cursor there
    bool autoMargins = false;

  private:
    const std::string& sameRowMove(int fromColumn, int column);
    const std::string& verticalMove(int fromRow, int row);
    const std::string& cached(std::vector<std::string>& cache, size_t index, const std::string& cap,
                              int a, int b = 0);

    int rows_ = 0, columns_ = 0, initialTabs_ = 8;
    std::vector<int> tabStops_;
    std::vector<std::string> tabs_; // n tabs, and a carriage return and n tabs
    std::string cup_, hpa_, vpa_, cuf_, cub_, cuf1_, cub1_, cuu1_, cud1_, cr_, cud_, cuu_, setaf_,
        setab_, initc_;
    std::string csr_, ind_, indn_, ri_, rin_, il1_, il_, dl1_, dl_, rep_, ht_, tbc_, hts_;
    std::vector<std::string> cupCache_, hpaCache_, vpaCache_, cufCache_, cubCache_, backCache_,
        cudCache_, cuuCache_, fgCache_, bgCache_;
    std::string none_, combined_;
};

} // namespace bw
