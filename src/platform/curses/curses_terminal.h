#pragma once

#include <array>
#include <csignal>
#include <cstdio>
#include <deque>
#include <string>
#include <termios.h>
#include <utility>
#include <vector>

#include "platform/curses/frame_writer.h"
#include "platform/curses/key_input.h"
#include "platform/curses/terminal_codes.h"
#include "platform/key_decoder.h"
#include "platform/terminal.h"

struct screen; // the terminal library's SCREEN

namespace bw {

// Where the terminal is; the defaults are the process's own terminal. Tests and benchmarks give
// files and a TERM name, and a size when the output is no terminal that could tell it.
struct CursesOptions {
    std::FILE* output = nullptr; // nullptr: the terminal of `input`, wherever stdout goes
    std::FILE* input = stdin;
    std::string termName; // empty: $TERM
    int rows = 0, columns = 0;
    bool scrollRows = true; // false: every change drawn row by row, never scrolled
    // Columns (0-based) where the rows' texts start: tab stops of the program's own stand
    // there while it has the terminal, so a move to one may take a tab or two.
    std::vector<int> tabStops{};
};

// The real terminal: ncursesw sets it up and hands it back; the program reads the terminal's
// bytes itself, so each reaches the key decoder at once (the library holds the bytes after one
// that is not UTF-8 until its read times out), and the frames are written by a writer of our
// own over its terminfo codes, because the library ends every update in an attribute reset and
// sends both colour halves at each change.
class CursesTerminal : public Terminal {
  public:
    CursesTerminal() : CursesTerminal(CursesOptions{}) {}
    explicit CursesTerminal(CursesOptions options);
    ~CursesTerminal() override;
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    void start() override;
    void present(const Screen& screen) override;
    Stroke readStroke() override;
    bool strokeWaiting() override;
    bool strokeWithin(int waitMs) override;
    void bell() override;
    void suspend() override;
    void resume() override;
    void suspendedMessage(std::string_view line) override;
    void waitSuspendedKey() override;
    bool suspendedKeyTyped() override;
    void shutdown() override;
    // The terminal read nothing after a stop signal: the exit lines go to standard error.
    bool outputStalled() const { return stalled_; }

  private:
    enum class ColourMode { none, basic, fixed, changeable };

    // What one look at the terminal's input found.
    enum class Input { bytes, quiet, ended, interrupted };

    void takeSignals();
    void releaseSignals();
    void honourSignal();
    // SIGTSTP, SIGCONT and Ctrl-Z among the strokes.
    void followJobControl(std::deque<Stroke>& strokes);
    void stopHere(bool wholeJob);
    void comeBack();
    void chooseColourMode();
    bool tooSmall() const;
    void showSizeNotice();
    void repaintAll();
    void draw(const Screen& screen, bool everything);
    void findLooks();
    int colourOf(int index, const Screen& screen) const;
    std::string crashRestoreBytes();
    void send(std::string& bytes);
    void giveBackPen();
    void openInput();
    Input readInput(int waitMs, std::deque<Stroke>& into);
    // Feeds what the terminal sends to the decoder, its strokes into `into`, until `enough`
    // holds, or with `wait` false until nothing more has come (a sequence begun is still
    // waited for); false at the end of the input.
    template <typename Enough> bool pump(std::deque<Stroke>& into, bool wait, Enough enough);
    // The size the terminal has now, after a SIGWINCH; followed by drawing everything again
    // while the terminal is ours.
    void takeNewSize();
    void followResize();
    void clearWithoutAlternateScreen();

    CursesOptions options_;
    ::screen* screen_ = nullptr;
    bool started_ = false, ended_ = false, suspended_ = false, stalled_ = false;
    ColourMode colourMode_ = ColourMode::none;
    int inputFd_ = -1;
    bool ownInputFd_ = false;
    int escDelay_ = defaultEscDelayMs;
    KeyDecoder decoder_;
    InputModes modes_;
    std::deque<Stroke> strokes_;
    Screen last_;
    bool havePresented_ = false, needsFullRepaint_ = true, showingNotice_ = false;
    std::array<int, 16> colours_{}; // terminal colour of each of the 16, where they are fixed
    Looks looks_{};
    bool looksFound_ = false, paletteSent_ = false;
    TerminalCodes terminalCodes_;
    FrameWriter writer_{terminalCodes_};
    std::string out_;
    int outFd_ = -1;
    termios shellModes_{}; // the modes the shell had, for a give-back that writes nothing
    bool haveShellModes_ = false;
    std::FILE* ownOutput_ = nullptr; // the terminal opened for the screen, closed at the end
    struct sigaction savedTerm_ {
    }, savedHup_{}, savedInt_{}, savedQuit_{}, savedWinch_{}, savedTstp_{}, savedCont_{};
};

} // namespace bw
