#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"

namespace bw::test {

// A small terminal that applies the ANSI sequences the terminfo descriptions of xterm, tmux,
// screen, linux, vt100 and vt220 give for moving, tabs, colouring, repeating, clearing and
// scrolling to a grid of cells, so a test can look at what a terminal shows after a writer's bytes.
// A cell a scroll or an insert brings in reads "erased": the writer must write it before it shows
// anything.
class TerminalScreen {
  public:
    struct Cell {
        std::string glyph = " ";
        int fg = -1, bg = -1;
        bool bold = false;
    };
    static constexpr const char* erased = "erased";

    // (The terminal library's header makes macros of the words for rows and columns.)
    TerminalScreen(int height, int width)
        : rows_(height), columns_(width), bottom_(height - 1),
          cells_(static_cast<size_t>(height), std::vector<Cell>(static_cast<size_t>(width))),
          tabs_(static_cast<size_t>(width)) {
        for (int c = 8; c < width; c += 8) tabs_[static_cast<size_t>(c)] = true;
    }

    const Cell& at(int row, int column) const { return cells_[row][column]; }
    // Whether a line feed also returns to the first column, as the tty's output does where it
    // turns each line feed into a carriage return and a line feed (ONLCR).
    void lineFeedReturns(bool returns) { lineFeedReturns_ = returns; }
    // The columns of the tab stops, every eight at first.
    std::vector<int> tabStops() const {
        std::vector<int> at;
        for (int c = 0; c < columns_; ++c)
            if (tabs_[static_cast<size_t>(c)]) at.push_back(c);
        return at;
    }
    // Sequences this terminal does not know, each by its final byte.
    const std::string& unknown() const { return unknown_; }

    void apply(std::string_view bytes) {
        for (size_t i = 0; i < bytes.size();) {
            const unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B) {
                i = escape(bytes, i + 1);
            } else if (b < 0x20) {
                control(b);
                ++i;
            } else {
                char32_t c = 0;
                size_t n = decodeUtf8(bytes.substr(i), c);
                put(std::string(bytes.substr(i, n ? n : 1)));
                i += n ? n : 1;
            }
        }
    }

  private:
    Cell blank() const { return {erased, -1, pen_.bg, false}; }

    void put(const std::string& glyph) {
        if (wrapPending_) {
            wrapPending_ = false;
            column_ = 0;
            lineFeed();
        }
        Cell& cell = cells_[row_][column_];
        cell = pen_;
        cell.glyph = glyph;
        lastGlyph_ = glyph;
        if (column_ == columns_ - 1)
            wrapPending_ = true;
        else
            ++column_;
    }

    void control(unsigned char b) {
        if (b == '\r') column_ = 0;
        if (b == '\n') {
            lineFeed();
            if (lineFeedReturns_) column_ = 0;
        }
        if (b == '\b' && column_ > 0) --column_;
        if (b == '\t') {
            do ++column_;
            while (column_ < columns_ - 1 && !tabs_[static_cast<size_t>(column_)]);
            column_ = std::min(column_, columns_ - 1);
        }
        if (b == '\r' || b == '\n' || b == '\b' || b == '\t') wrapPending_ = false;
    }

    void lineFeed() {
        if (row_ == bottom_)
            scrollUp(top_, 1);
        else if (row_ < rows_ - 1)
            ++row_;
    }

    // Rows from..bottom move up by n; erased rows come in at the bottom.
    void scrollUp(int from, int n) {
        for (int k = 0; k < n; ++k) {
            cells_.erase(cells_.begin() + from);
            cells_.insert(cells_.begin() + bottom_,
                          std::vector<Cell>(static_cast<size_t>(columns_), blank()));
        }
    }
    void scrollDown(int from, int n) {
        for (int k = 0; k < n; ++k) {
            cells_.erase(cells_.begin() + bottom_);
            cells_.insert(cells_.begin() + from,
                          std::vector<Cell>(static_cast<size_t>(columns_), blank()));
        }
    }

    size_t escape(std::string_view s, size_t i) {
        if (i >= s.size()) return i;
        if (s[i] == 'M') { // reverse index
            if (row_ == top_)
                scrollDown(top_, 1);
            else if (row_ > 0)
                --row_;
            wrapPending_ = false;
            return i + 1;
        }
        if (s[i] == 'D') { // index
            lineFeed();
            wrapPending_ = false;
            return i + 1;
        }
        if (s[i] == 'H') { // a tab stop here
            tabs_[static_cast<size_t>(column_)] = true;
            return i + 1;
        }
        if (s[i] == '(') return i + 2; // a character set
        if (s[i] != '[') {
            unknown_ += s[i];
            return i + 1;
        }
        ++i;
        bool privateMode = i < s.size() && s[i] == '?';
        if (privateMode) ++i;
        std::vector<int> p;
        int value = -1;
        for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';'); ++i) {
            if (s[i] == ';') {
                p.push_back(value);
                value = -1;
            } else {
                value = (value < 0 ? 0 : value * 10) + (s[i] - '0');
            }
        }
        p.push_back(value);
        if (i >= s.size()) return i;
        const char final = s[i];
        auto arg = [&](size_t k, int otherwise) {
            return k < p.size() && p[k] >= 0 ? p[k] : otherwise;
        };
        const int n = std::max(arg(0, 1), 1);
        if (final != 'm' && final != 'b') wrapPending_ = false;
        if (privateMode) return i + 1; // modes: the cursor's look, the keypad

        switch (final) {
        case 'H':
            row_ = std::clamp(arg(0, 1) - 1, 0, rows_ - 1);
            column_ = std::clamp(arg(1, 1) - 1, 0, columns_ - 1);
            break;
        case 'G':
            column_ = std::clamp(arg(0, 1) - 1, 0, columns_ - 1);
            break;
        case 'd':
            row_ = std::clamp(arg(0, 1) - 1, 0, rows_ - 1);
            break;
        case 'A':
            row_ = std::max(row_ - n, row_ >= top_ ? top_ : 0);
            break;
        case 'B':
            row_ = std::min(row_ + n, row_ <= bottom_ ? bottom_ : rows_ - 1);
            break;
        case 'C':
            column_ = std::min(column_ + n, columns_ - 1);
            break;
        case 'D':
            column_ = std::max(column_ - n, 0);
            break;
        case 'r':
            top_ = arg(0, 1) - 1;
            bottom_ = arg(1, rows_) - 1;
            row_ = column_ = 0;
            break;
        case 'L':
        case 'M':
            if (row_ >= top_ && row_ <= bottom_) {
                const int count = std::min(n, bottom_ - row_ + 1);
                final == 'L' ? scrollDown(row_, count) : scrollUp(row_, count);
            }
            column_ = 0;
            break;
        case 'S':
            scrollUp(top_, n);
            break;
        case 'T':
            scrollDown(top_, n);
            break;
        case 'b': // the last character written, n times more
            if (!lastGlyph_.empty())
                for (int k = 0; k < n; ++k) put(lastGlyph_);
            break;
        case 'g': // tab stops cleared: here, or all of them
            if (arg(0, 0) == 3)
                std::fill(tabs_.begin(), tabs_.end(), false);
            else if (arg(0, 0) == 0)
                tabs_[static_cast<size_t>(column_)] = false;
            break;
        case 'J':
            for (auto& row : cells_)
                for (Cell& cell : row) cell = {" ", -1, pen_.bg, false};
            break;
        case 'm':
            colours(p);
            break;
        default:
            unknown_ += final;
        }
        return i + 1;
    }

    void colours(const std::vector<int>& p) {
        for (size_t k = 0; k < p.size(); ++k) {
            const int v = std::max(p[k], 0);
            if (v == 0) pen_ = {};
            if (v == 1) pen_.bold = true;
            if (v >= 30 && v <= 37) pen_.fg = v - 30;
            if (v >= 40 && v <= 47) pen_.bg = v - 40;
            if (v == 39) pen_.fg = -1;
            if (v == 49) pen_.bg = -1;
            if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
                (v == 38 ? pen_.fg : pen_.bg) = p[k + 2];
                k += 2;
            }
        }
    }

    int rows_, columns_, row_ = 0, column_ = 0, top_ = 0, bottom_;
    bool wrapPending_ = false, lineFeedReturns_ = false;
    Cell pen_;
    std::string lastGlyph_;
    std::vector<std::vector<Cell>> cells_;
    std::vector<bool> tabs_;
    std::string unknown_;
};

} // namespace bw::test
