#pragma once

#include <array>
#include <csignal>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "platform/key_decoder.h"
#include "platform/terminal.h"

struct screen; // the terminal library's SCREEN

namespace bw {

// Where the terminal is; the defaults are the process's own terminal. Tests and benchmarks give
// files and a TERM name, and a size when the output is no terminal that could tell it.
struct CursesOptions {
    std::FILE* output = stdout;
    std::FILE* input = stdin;
    std::string termName; // empty: $TERM
    int rows = 0, columns = 0;
};

// The real terminal, through ncursesw: presents the screen model and turns the terminal's keys
// into PC key strokes.
class CursesTerminal : public Terminal {
  public:
    CursesTerminal() : CursesTerminal(CursesOptions{}) {}
    explicit CursesTerminal(CursesOptions options);
    ~CursesTerminal() override;
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    void start() override;
    void present(const Screen& screen) override;
    std::vector<uint8_t> readStroke() override;
    bool strokeWaiting() override;
    bool strokeWithin(int waitMs) override;
    void bell() override;
    void suspend() override;
    void resume() override;
    void suspendedMessage(std::string_view line) override;
    void waitSuspendedKey() override;
    void shutdown() override;

  private:
    enum class ColourMode { none, basic, fixed, changeable };

    void takeSignals();
    void releaseSignals();
    void honourSignal();
    void findKeys();
    void chooseColourMode();
    bool tooSmall() const;
    void showSizeNotice();
    void repaintAll();
    void draw(const Screen& screen, bool everything);
    void drawCell(int column, int row, Cell cell);
    short pairFor(uint8_t attr, bool& bold);
    int colourOf(int index, const Screen& screen) const;
    // Reads what the terminal sends, queueing strokes; waits for one when `wait`.
    void pump(bool wait);

    CursesOptions options_;
    ::screen* screen_ = nullptr;
    bool started_ = false, ended_ = false, suspended_ = false;
    ColourMode colourMode_ = ColourMode::none;
    ExtendedKeyCodes codes_;
    std::deque<Stroke> strokes_;
    Screen last_;
    bool havePresented_ = false, needsFullRepaint_ = true, showingNotice_ = false;
    int cursorState_ = -1;          // what curs_set was last given
    std::array<int, 16> colours_{}; // terminal colour of each of the 16, where they are fixed
    std::map<std::pair<int, int>, short> pairs_; // pair of each foreground and background
    short nextPair_ = 1;
    struct sigaction savedTerm_ {
    }, savedHup_{}, savedInt_{};
};

} // namespace bw
