#pragma once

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
    // is a place on that row the terminal does not tell exactly, a row of -1 anywhere).
    const std::string& move(int fromRow, int fromColumn, int row, int column);
    const std::string& foreground(int colour);
    const std::string& background(int colour);
    // Both halves in one sequence where the terminal's colour codes are SGR ones.
    void appendBothColours(std::string& out, int fg, int bg);
    std::string colourDefinition(int entry, Rgb rgb) const;

    std::string resetAttributes, boldOn, clearScreen, hideCursor, showCursor;
    std::string originalColours, normalScreen;
    bool pendingWrap = false; // xenl: the last column leaves the cursor there
    bool autoMargins = false;

  private:
    const std::string& cached(std::vector<std::string>& cache, size_t index, const std::string& cap,
                              int a, int b = 0);

    int rows_ = 0, columns_ = 0;
    std::string cup_, hpa_, vpa_, cuf_, cub_, cuf1_, cub1_, cr_, setaf_, setab_, initc_;
    std::vector<std::string> cupCache_, hpaCache_, vpaCache_, cufCache_, cubCache_, fgCache_,
        bgCache_;
    std::string none_;
};

} // namespace bw
