#pragma once

#include <array>
#include <csignal>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>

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
};

// The real terminal: ncursesw sets it up, reads its keys as PC key strokes and hands it back;
// the frames are written by a writer of our own over its terminfo codes, because the library
// ends every update in an attribute reset and sends both colour halves at each change.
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
    void shutdown() override;

  private:
    enum class ColourMode { none, basic, fixed, changeable };

    void takeSignals();
    void releaseSignals();
    void honourSignal();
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
    // Reads what the terminal sends, queueing strokes; waits for one when `wait`.
    void pump(bool wait);

    CursesOptions options_;
    ::screen* screen_ = nullptr;
    bool started_ = false, ended_ = false, suspended_ = false;
    ColourMode colourMode_ = ColourMode::none;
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
    std::FILE* ownOutput_ = nullptr; // the terminal opened for the screen, closed at the end
    struct sigaction savedTerm_ {
    }, savedHup_{}, savedInt_{}, savedQuit_{};
};

} // namespace bw
