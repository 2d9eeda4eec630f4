#include "platform/curses/curses_terminal.h"

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <langinfo.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/program_exit.h"
#include "platform/terminal_colours.h"

namespace bw {

namespace {

bool isBlankGlyph(uint8_t ch) {
    return ch == ' ' || ch == 0 || ch == 0xFF;
}

// Two cells look alike when they are equal, or both blank on the same background: a blank's
// foreground shows nothing, so changing it sends nothing.
bool looksAlike(Cell a, Cell b) {
    if (a == b) return true;
    return isBlankGlyph(a.ch) && isBlankGlyph(b.ch) && ((a.attr ^ b.attr) & 0x70) == 0;
}

// The one signal that asked the program to end. A signal handler can only reach a static;
// everything else lives in the terminal object.
volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void noteSignal(int signal) {
    pendingSignal = signal;
}

// A blocked read wakes this often to look for a signal that came just before it began.
constexpr int readWakeMs = 500;
// How long the rest of an escape sequence may take to arrive on the normal screen.
constexpr int sequenceGapMs = 50;
// The key code given to Ctrl-PgUp and Ctrl-PgDn where the terminal description has none.
constexpr int ownKeyCodeBase = 20000;

void useUtf8Locale() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

void defineIfFree(const char* sequence, int code) {
    if (key_defined(sequence) == 0) define_key(sequence, code);
}

// The code the terminal description gives the extended key `name`, also bound to the xterm
// sequence that tmux and xterm send for it.
int extendedKey(const char* name, const char* xtermSequence, int ownCode) {
    int code = ownCode;
    char* sequence = tigetstr(name);
    if (sequence != nullptr && sequence != reinterpret_cast<char*>(-1)) {
        int defined = key_defined(sequence);
        if (defined > 0) code = defined;
    }
    defineIfFree(xtermSequence, code);
    return code;
}

// Bytes of a message for the normal screen: control bytes would act on the terminal.
std::string printable(std::string_view line) {
    std::string out(line);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return out;
}

// The tty of `fd` in raw mode for as long as this lives.
class RawTty {
  public:
    explicit RawTty(int fd) : fd_(fd) {
        active_ = tcgetattr(fd_, &saved_) == 0;
        if (!active_) return;
        termios raw = saved_;
        raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
        raw.c_iflag &= ~(IXON | ICRNL | INLCR | ISTRIP);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(fd_, TCSANOW, &raw);
    }
    ~RawTty() {
        if (active_) tcsetattr(fd_, TCSANOW, &saved_);
    }
    RawTty(const RawTty&) = delete;
    RawTty& operator=(const RawTty&) = delete;

  private:
    int fd_;
    bool active_ = false;
    termios saved_{};
};

// One byte from `fd`, waiting at most `waitMs` (forever when negative); nothing on time-out or
// end of input. A signal interrupts the wait.
std::optional<uint8_t> readByte(int fd, int waitMs, bool& interrupted) {
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, waitMs);
    if (ready < 0 && errno == EINTR) interrupted = true;
    if (ready <= 0) return std::nullopt;
    uint8_t b = 0;
    ssize_t n = read(fd, &b, 1);
    if (n < 0 && errno == EINTR) interrupted = true;
    if (n != 1) return std::nullopt;
    return b;
}

} // namespace

CursesTerminal::CursesTerminal(CursesOptions options) : options_(std::move(options)) {}

CursesTerminal::~CursesTerminal() {
    shutdown();
}

void CursesTerminal::takeSignals() {
    pendingSignal = 0;
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocked read must return
    sigaction(SIGTERM, &action, &savedTerm_);
    sigaction(SIGHUP, &action, &savedHup_);
    sigaction(SIGINT, &action, &savedInt_);
}

void CursesTerminal::releaseSignals() {
    sigaction(SIGTERM, &savedTerm_, nullptr);
    sigaction(SIGHUP, &savedHup_, nullptr);
    sigaction(SIGINT, &savedInt_, nullptr);
}

void CursesTerminal::honourSignal() {
    if (int signal = pendingSignal) throw ProgramExit{128 + signal, {}};
}

void CursesTerminal::start() {
    if (started_) return;
    // Ours before the library's: it installs its own only where none is set.
    takeSignals();
    useUtf8Locale();
    screen_ = newterm(options_.termName.empty() ? nullptr : options_.termName.c_str(),
                      options_.output, options_.input);
    if (screen_ == nullptr) {
        releaseSignals();
        const char* term =
            options_.termName.empty() ? std::getenv("TERM") : options_.termName.c_str();
        throw ProgramExit{
            1,
            {{7, std::string("Blurbwright cannot use the terminal TERM=") + (term ? term : "")}}};
    }
    started_ = true;
    set_term(screen_);
    if (options_.rows > 0 && options_.columns > 0) resizeterm(options_.rows, options_.columns);
    if (!std::getenv("ESCDELAY")) set_escdelay(25);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    findKeys();
    chooseColourMode();
}

void CursesTerminal::findKeys() {
    for (const char* s : {"\033[1~", "\033[7~", "\033[H", "\033OH"}) defineIfFree(s, KEY_HOME);
    for (const char* s : {"\033[4~", "\033[8~", "\033[F", "\033OF"}) defineIfFree(s, KEY_END);
    codes_.ctrlPgUp = extendedKey("kPRV5", "\033[5;5~", ownKeyCodeBase);
    codes_.ctrlPgDn = extendedKey("kNXT5", "\033[6;5~", ownKeyCodeBase + 1);
}

void CursesTerminal::chooseColourMode() {
    if (!has_colors()) return;
    start_color();
    if (can_change_color() && COLORS >= 32 && COLOR_PAIRS > 128) {
        // The program's 16 colours on entries of their own, so the user's first 16 stay.
        colourMode_ = ColourMode::changeable;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 16; ++fg)
                init_pair(static_cast<short>(1 + fg + 16 * bg), static_cast<short>(16 + fg),
                          static_cast<short>(16 + bg));
    } else {
        colourMode_ = COLORS >= 256 ? ColourMode::fixed : ColourMode::basic;
    }
}

bool CursesTerminal::tooSmall() const {
    return LINES < screenRows || COLS < screenColumns;
}

void CursesTerminal::showSizeNotice() {
    std::string notice = "Blurbwright needs 80x25, this terminal is " + std::to_string(COLS) + "x" +
                         std::to_string(LINES);
    erase();
    attrset(A_NORMAL);
    mvaddnstr(0, 0, notice.c_str(), COLS);
    refresh();
    showingNotice_ = true;
    needsFullRepaint_ = true;
}

int CursesTerminal::colourOf(int index, const Screen& screen) const {
    switch (colourMode_) {
    case ColourMode::changeable:
        return 16 + index;
    case ColourMode::fixed:
        return nearestFixedColour(screen.palette[index]);
    case ColourMode::basic:
        return nearestBasicColour(screen.palette[index], COLORS);
    case ColourMode::none:
        break;
    }
    return 0;
}

short CursesTerminal::pairFor(uint8_t attr, bool& bold) {
    int fg = attr & 15, bg = (attr >> 4) & 7; // bit 7 (blink) is ignored
    bold = false;
    switch (colourMode_) {
    case ColourMode::none:
        bold = fg >= 8;
        return 0;
    case ColourMode::changeable:
        return static_cast<short>(1 + fg + 16 * bg);
    case ColourMode::fixed:
    case ColourMode::basic:
        break;
    }
    int f = colours_[fg], b = colours_[bg];
    if (f >= COLORS) { // a bright colour on an 8-colour terminal
        f -= 8;
        bold = true;
    }
    if (b >= COLORS) b -= 8;
    auto found = pairs_.find({f, b});
    if (found != pairs_.end()) return found->second;
    if (nextPair_ >= COLOR_PAIRS || nextPair_ == 32767) return 0;
    short pair = nextPair_++;
    init_pair(pair, static_cast<short>(f), static_cast<short>(b));
    pairs_[{f, b}] = pair;
    return pair;
}

void CursesTerminal::drawCell(int column, int row, Cell cell) {
    bool bold = false;
    short pair = pairFor(cell.attr, bold);
    wchar_t glyph[2] = {static_cast<wchar_t>(cp437Glyph(cell.ch)), 0};
    cchar_t cc;
    setcchar(&cc, glyph, bold ? A_BOLD : A_NORMAL, pair, nullptr);
    // The bottom-right cell reports ERR (the cursor cannot move on) but is drawn.
    (void)mvadd_wch(row - 1, column - 1, &cc);
}

void CursesTerminal::draw(const Screen& screen, bool everything) {
    if (showingNotice_) {
        erase();
        showingNotice_ = false;
        everything = true;
    }
    // Which of the 16 colours look different now; cells in them are drawn again unless the
    // terminal recolours them itself.
    std::array<bool, 16> recoloured{};
    for (int i = 0; i < 16; ++i) {
        if (!everything && screen.palette[i] == last_.palette[i]) continue;
        if (colourMode_ == ColourMode::changeable) {
            const Rgb& c = screen.palette[i];
            init_color(static_cast<short>(16 + i), dacToPermille(c.r), dacToPermille(c.g),
                       dacToPermille(c.b));
        } else {
            int colour = colourOf(i, screen);
            recoloured[i] = colour != colours_[i];
            colours_[i] = colour;
        }
    }
    for (int row = 1; row <= screenRows; ++row)
        for (int column = 1; column <= screenColumns; ++column) {
            Cell cell = screen.at(column, row);
            if (everything || !looksAlike(cell, last_.at(column, row)) ||
                recoloured[cell.attr & 15] || recoloured[(cell.attr >> 4) & 7])
                drawCell(column, row, cell);
        }
    int cursor = screen.cursorVisible ? 1 : 0;
    if (cursor != cursorState_) {
        curs_set(cursor);
        cursorState_ = cursor;
    }
    move(screen.cursorRow - 1, screen.cursorColumn - 1);
    refresh();
    last_ = screen;
    havePresented_ = true;
    needsFullRepaint_ = false;
}

void CursesTerminal::repaintAll() {
    clearok(curscr, TRUE);
    if (tooSmall())
        showSizeNotice();
    else if (havePresented_)
        draw(last_, true);
    else
        refresh();
}

void CursesTerminal::present(const Screen& screen) {
    if (!started_ || ended_) return;
    if (suspended_ || tooSmall()) {
        // Kept, and drawn once the terminal is ours again and large enough.
        if (!suspended_ && !showingNotice_) showSizeNotice();
        last_ = screen;
        havePresented_ = true;
        return;
    }
    draw(screen, needsFullRepaint_ || !havePresented_);
}

void CursesTerminal::pump(bool wait) {
    auto accept = [this](int result, wint_t value) {
        RawKey key{result == KEY_CODE_YES, static_cast<uint32_t>(value)};
        if (key.isKey && value == KEY_RESIZE) {
            repaintAll();
            return;
        }
        Stroke stroke = decodeKey(key, codes_);
        if (!stroke.empty()) strokes_.push_back(std::move(stroke));
    };
    for (;;) {
        honourSignal();
        if (wait && !strokes_.empty() && !tooSmall()) return;
        timeout(wait ? readWakeMs : 0);
        wint_t value = 0;
        int result = get_wch(&value);
        if (result == ERR) {
            honourSignal();
            if (wait) continue;
            return;
        }
        if (result == OK && value == 27) {
            // Alt sends Esc and the key at once; a lone Esc has nothing behind it.
            timeout(0);
            wint_t next = 0;
            int nextResult = get_wch(&next);
            if (nextResult == ERR) {
                strokes_.push_back({27});
            } else if (auto alt =
                           decodeAlt({nextResult == KEY_CODE_YES, static_cast<uint32_t>(next)})) {
                strokes_.push_back(std::move(*alt));
            } else {
                strokes_.push_back({27});
                accept(nextResult, next);
            }
            continue;
        }
        accept(result, value);
    }
}

std::vector<uint8_t> CursesTerminal::readStroke() {
    if (ended_) throw std::logic_error("key read after the terminal was given back");
    if (!started_) start();
    pump(true);
    Stroke stroke = std::move(strokes_.front());
    strokes_.pop_front();
    return stroke;
}

bool CursesTerminal::strokeWaiting() {
    if (!started_ || ended_ || suspended_) return false;
    pump(false);
    return !strokes_.empty() && !tooSmall();
}

bool CursesTerminal::strokeWithin(int waitMs) {
    if (strokeWaiting() || suspended_ || ended_) return !strokes_.empty();
    // A signal or a resize ends the wait early; the pump then deals with it.
    pollfd input{fileno(options_.input), POLLIN, 0};
    poll(&input, 1, waitMs);
    return strokeWaiting();
}

void CursesTerminal::bell() {
    if (started_ && !ended_ && !suspended_) {
        beep();
        return;
    }
    std::fputc('\a', options_.output);
    std::fflush(options_.output);
}

void CursesTerminal::suspend() {
    if (!started_ || ended_ || suspended_) return;
    def_prog_mode();
    endwin();
    std::fflush(options_.output);
    suspended_ = true;
}

void CursesTerminal::resume() {
    if (!suspended_) return;
    suspended_ = false;
    reset_prog_mode();
    needsFullRepaint_ = true;
    repaintAll();
}

void CursesTerminal::suspendedMessage(std::string_view line) {
    std::FILE* out = options_.output;
    bool colour = isatty(fileno(out));
    std::string text = printable(line);
    std::fprintf(out, colour ? "\033[1;33m%s\033[0m\n" : "%s\n", text.c_str());
    std::fflush(out);
}

void CursesTerminal::waitSuspendedKey() {
    honourSignal();
    int fd = fileno(options_.input);
    RawTty raw(fd);
    bool interrupted = false;
    auto next = [&](int waitMs) {
        for (;;) {
            interrupted = false;
            auto b = readByte(fd, waitMs, interrupted);
            if (!interrupted) return b;
            honourSignal();
            if (waitMs >= 0) return b; // a short wait is not worth going on with
        }
    };
    auto first = next(-1);
    if (!first) return;
    if (*first == 27) {
        // A whole escape sequence: CSI up to its final byte, SS3 and one byte, or Alt and a key.
        auto second = next(sequenceGapMs);
        if (!second) return;
        if (*second == '[') {
            for (int i = 0; i < 32; ++i) {
                auto b = next(sequenceGapMs);
                if (!b || (*b >= 0x40 && *b <= 0x7E)) return;
            }
        } else if (*second == 'O') {
            next(sequenceGapMs);
        }
        return;
    }
    // The rest of a UTF-8 character.
    int more = *first >= 0xF0 ? 3 : *first >= 0xE0 ? 2 : *first >= 0xC0 ? 1 : 0;
    for (int i = 0; i < more; ++i)
        if (!next(sequenceGapMs)) return;
}

void CursesTerminal::shutdown() {
    if (!started_ || ended_) return;
    ended_ = true;
    if (!suspended_) {
        curs_set(1);
        endwin();
    }
    delscreen(screen_);
    screen_ = nullptr;
    std::fflush(options_.output);
    releaseSignals();
}

} // namespace bw
