#include "platform/curses/curses_terminal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/crash_restore.h"
#include "platform/curses/key_input.h"
#include "platform/program_exit.h"
#include "platform/stop_signal.h"
#include "platform/terminal_colours.h"

namespace bw {

namespace {

// A signal handler can only reach a static; everything else lives in the terminal object.
volatile std::sig_atomic_t pendingResize = 0;
volatile std::sig_atomic_t pendingContinue = 0; // SIGCONT

extern "C" void noteSignal(int signal) {
    noteStopSignal(signal);
}

extern "C" void noteResize(int) {
    pendingResize = 1;
}

extern "C" void noteSuspend(int) {
    noteSuspendRequest();
}

extern "C" void noteContinue(int) {
    pendingContinue = 1;
}

// Ctrl-Z, which raw mode delivers as a byte.
constexpr uint8_t ctrlZ = 26;

// A shell with job control runs the program in a process group of its own; without one (a
// script, some remote commands) nothing could bring a stopped program back.
bool underJobControl() {
    return getpgrp() != getsid(0);
}

// A blocked read wakes this often to look for a signal that came just before it began.
constexpr int readWakeMs = 500;
// A write the terminal does not take wakes this often; after a stop signal it is given this
// long before the terminal counts as stalled and the rest is dropped.
constexpr int writeWakeMs = 100;
constexpr auto stalledGrace = std::chrono::milliseconds(300);

void useUtf8Locale() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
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

// The terminal the keys come from, opened for the screen: standard output may go to a file.
std::FILE* openScreenOutput(std::FILE* input, std::FILE*& owned) {
    const char* own = ttyname(fileno(input));
    for (const char* path : {own, "/dev/tty"}) {
        if (path == nullptr) continue;
        int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        if (std::FILE* file = fdopen(fd, "w")) return owned = file;
        close(fd);
    }
    return stdout;
}

} // namespace

CursesTerminal::CursesTerminal(CursesOptions options) : options_(std::move(options)) {
    if (!options_.scrollRows) writer_.neverScroll();
}

CursesTerminal::~CursesTerminal() {
    shutdown();
    if (ownOutput_ != nullptr) std::fclose(ownOutput_);
    if (ownInputFd_) close(inputFd_);
}

// A description of the input of its own, so that its reads can be non-blocking without making
// the shell's or a child's reads of the same terminal non-blocking too.
void CursesTerminal::openInput() {
    if (inputFd_ >= 0) return;
    const int fd = fileno(options_.input);
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    inputFd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    ownInputFd_ = inputFd_ >= 0;
    if (!ownInputFd_) inputFd_ = fd; // its reads come only after a poll saw bytes
}

void CursesTerminal::takeSignals() {
    clearStopSignal();
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocked read must return
    sigaction(SIGTERM, &action, &savedTerm_);
    sigaction(SIGHUP, &action, &savedHup_);
    sigaction(SIGINT, &action, &savedInt_);
    sigaction(SIGQUIT, &action, &savedQuit_);
    pendingResize = 0;
    action.sa_handler = noteResize;
    sigaction(SIGWINCH, &action, &savedWinch_);
    takeSuspendRequest();
    pendingContinue = 0;
    action.sa_handler = noteSuspend;
    sigaction(SIGTSTP, &action, &savedTstp_);
    action.sa_handler = noteContinue;
    sigaction(SIGCONT, &action, &savedCont_);
}

void CursesTerminal::releaseSignals() {
    sigaction(SIGTERM, &savedTerm_, nullptr);
    sigaction(SIGHUP, &savedHup_, nullptr);
    sigaction(SIGINT, &savedInt_, nullptr);
    sigaction(SIGQUIT, &savedQuit_, nullptr);
    sigaction(SIGWINCH, &savedWinch_, nullptr);
    sigaction(SIGTSTP, &savedTstp_, nullptr);
    sigaction(SIGCONT, &savedCont_, nullptr);
}

namespace {

// The job the terminal stops on a Ctrl-Z: every process of the foreground group, so that a
// pipeline the program is part of stops whole and the shell takes the terminal back. Our own
// handler is set aside meanwhile, so that the stop is the signal's own.
void stopJob() {
    struct sigaction plain {
    }, saved{};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(SIGTSTP, &plain, &saved);
    kill(0, SIGTSTP);
    sigaction(SIGTSTP, &saved, nullptr);
}

} // namespace

// Stops as a curses program does: the terminal given back as at the end, the stop itself,
// and on continuing the terminal taken again and the whole frame drawn at once, since nothing
// else would draw it before the next key.
void CursesTerminal::stopHere(bool wholeJob) {
    const bool ours = !suspended_;
    // On the shell's screen (a key wait below the archiver's output) the modes of the moment
    // are the wait's own: the shell gets its own meanwhile, and the wait its own back after.
    const int in = fileno(options_.input);
    termios waiting{};
    const bool keepWaiting = !ours && tcgetattr(in, &waiting) == 0;
    if (ours)
        suspend();
    else if (keepWaiting && haveShellModes_)
        tcsetattr(in, TCSADRAIN, &shellModes_);
    // SIGSTOP is not caught, so it stops whoever sent SIGTSTP; SIGCONT ends it.
    if (wholeJob)
        stopJob();
    else
        raise(SIGSTOP);
    pendingContinue = 0;
    if (!ours) {
        if (keepWaiting) tcsetattr(in, TCSADRAIN, &waiting);
        return;
    }
    resume();
    if (havePresented_ && !tooSmall()) draw(last_, true);
}

// Continued after a stop the program did not make (SIGSTOP from elsewhere): the shell may have
// set its own modes and drawn over the frame meanwhile.
void CursesTerminal::comeBack() {
    pendingContinue = 0;
    if (suspended_) return;
    reset_prog_mode();
    writeModes(options_.output, modes_.on);
    repaintAll();
}

void CursesTerminal::followJobControl(std::deque<Stroke>& strokes) {
    if (takeSuspendRequest()) stopHere(false);
    if (pendingContinue) comeBack();
    // Ctrl-Z is no key of the program's: it stops it, where a shell can bring it back.
    auto isCtrlZ = [](const Stroke& s) {
        return s.kind == Stroke::Kind::key && s.bytes.size() == 1 && s.bytes[0] == ctrlZ;
    };
    const auto typed = std::remove_if(strokes.begin(), strokes.end(), isCtrlZ);
    if (typed == strokes.end()) return;
    strokes.erase(typed, strokes.end());
    if (underJobControl())
        stopHere(true);
    else
        bell();
}

void CursesTerminal::honourSignal() {
    honourStopSignal();
}

void CursesTerminal::start() {
    if (started_) return;
    if (options_.output == nullptr) options_.output = openScreenOutput(options_.input, ownOutput_);
    outFd_ = fileno(options_.output);
    termios& shellModes = shellModes_;
    const bool haveModes = haveShellModes_ = tcgetattr(fileno(options_.input), &shellModes) == 0;
    // Ours before the library's: it installs its own only where none is set.
    takeSignals();
    useUtf8Locale();
    screen_ = newterm(options_.termName.empty() ? nullptr : options_.termName.c_str(),
                      options_.output, options_.input);
    // A terminal that cannot place the cursor cannot show the screen either.
    if (screen_ != nullptr) {
        set_term(screen_);
        terminalCodes_.read(LINES, COLS);
        if (!terminalCodes_.canAddress()) {
            delscreen(screen_);
            screen_ = nullptr;
            // The library has already taken echo and line endings away.
            if (haveModes) tcsetattr(fileno(options_.input), TCSANOW, &shellModes);
        }
    }
    if (screen_ == nullptr) {
        releaseSignals();
        const char* term =
            options_.termName.empty() ? std::getenv("TERM") : options_.termName.c_str();
        throw ProgramExit{
            1,
            {{7, std::string("Blurbwright cannot use the terminal TERM=") + (term ? term : "")}}};
    }
    started_ = true;
    if (options_.rows > 0 && options_.columns > 0) {
        resizeterm(options_.rows, options_.columns);
        terminalCodes_.read(LINES, COLS);
    }
    raw();
    noecho();
    nonl();
    // Keys are read and decoded here, from the bytes; the library never looks at the input.
    keypad(stdscr, FALSE);
    typeahead(-1);
    openInput();
    escDelay_ = escDelayMs();
    bool mouse = wantsMouse();
    decoder_ = KeyDecoder(terminalKeySequences(), mouse);
    modes_ = inputModes(mouse);
    writeModes(options_.output, modes_.on);
    chooseColourMode();
    // The library enters the full screen and clears it; every frame after that is ours.
    refresh();
    // A tab that the tty turns into blanks would write over cells.
    termios output{};
    const bool expandsTabs = tcgetattr(outFd_, &output) == 0 && (output.c_oflag & TABDLY) == TAB3;
    if (!expandsTabs) terminalCodes_.useTabStops(options_.tabStops);
    armCrashRestore(outFd_, crashRestoreBytes(), haveModes ? &shellModes : nullptr);
}

std::string CursesTerminal::crashRestoreBytes() {
    TerminalCodes& t = terminalCodes_;
    // The modes' off side: keypad, every mouse mode and bracketed paste, whoever turned them on.
    std::string bytes = t.resetAttributes + t.showCursor + modes_.off + t.defaultTabs(COLS);
    if (colourMode_ == ColourMode::changeable) bytes += t.originalColours;
    // Without a screen of its own to leave, the frame is cleared, so the shell's prompt follows.
    bytes += t.normalScreen.empty() ? t.clearScreen : t.normalScreen;
    return bytes;
}

void CursesTerminal::send(std::string& bytes) {
    // Never blocking, so that a terminal that reads nothing (a stalled link) cannot keep a stop
    // signal from being obeyed; a blocking write would wait in the kernel.
    const int flags = fcntl(outFd_, F_GETFL);
    const bool toggle = flags >= 0 && (flags & O_NONBLOCK) == 0;
    if (toggle) fcntl(outFd_, F_SETFL, flags | O_NONBLOCK);
    size_t at = 0;
    std::optional<std::chrono::steady_clock::time_point> giveUpAt;
    while (at < bytes.size()) {
        ssize_t n = ::write(outFd_, bytes.data() + at, bytes.size() - at);
        if (n > 0) {
            at += static_cast<size_t>(n);
            continue;
        }
        // A terminal that went away takes nothing more; a stalled one gets one try.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) || stalled_)
            break;
        if (pendingStopSignal() != 0) {
            const auto now = std::chrono::steady_clock::now();
            if (!giveUpAt) giveUpAt = now + stalledGrace;
            if (now >= *giveUpAt) {
                stalled_ = true;
                break;
            }
        }
        pollfd out{outFd_, POLLOUT, 0};
        poll(&out, 1, writeWakeMs); // a signal cuts it short
    }
    if (toggle) fcntl(outFd_, F_SETFL, flags);
    // What the terminal shows is not what the writer believes once a part was dropped.
    if (at < bytes.size()) writer_.forget();
    bytes.clear();
}

// The bytes that leave the program's colours and cursor state behind before the terminal
// library hands the terminal back.
void CursesTerminal::giveBackPen() {
    out_ += terminalCodes_.resetAttributes;
    out_ += terminalCodes_.showCursor;
    out_ += terminalCodes_.defaultTabs(COLS);
    if (paletteSent_) out_ += terminalCodes_.originalColours;
    paletteSent_ = false;
    send(out_);
    writer_.forget();
}

void CursesTerminal::chooseColourMode() {
    if (!has_colors()) return;
    start_color();
    if (can_change_color() && COLORS >= 32)
        colourMode_ = ColourMode::changeable; // entries of its own, so the user's first 16 stay
    else
        colourMode_ = COLORS >= 256 ? ColourMode::fixed : ColourMode::basic;
}

bool CursesTerminal::tooSmall() const {
    return LINES < screenRows || COLS < screenColumns;
}

void CursesTerminal::showSizeNotice() {
    std::string notice = "Blurbwright needs 80x25, this terminal is " + std::to_string(COLS) + "x" +
                         std::to_string(LINES);
    notice.resize(std::min<size_t>(notice.size(), static_cast<size_t>(std::max(COLS, 0))));
    out_ += terminalCodes_.resetAttributes;
    out_ += terminalCodes_.clearScreen;
    out_ += notice;
    send(out_);
    writer_.forget();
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

void CursesTerminal::findLooks() {
    for (int attr = 0; attr < 256; ++attr) {
        int fg = attr & 15, bg = (attr >> 4) & 7; // bit 7 (blink) is ignored
        Look& look = looks_[static_cast<size_t>(attr)];
        switch (colourMode_) {
        case ColourMode::none:
            look = {-1, -1, fg >= 8};
            continue;
        case ColourMode::changeable:
            look = {static_cast<int16_t>(16 + fg), static_cast<int16_t>(16 + bg), false};
            continue;
        case ColourMode::fixed:
        case ColourMode::basic:
            break;
        }
        int f = colours_[fg], b = colours_[bg];
        look.bold = false;
        if (f >= COLORS) { // a bright colour on an 8-colour terminal
            f -= 8;
            look.bold = true;
        }
        if (b >= COLORS) b -= 8;
        look.fg = static_cast<int16_t>(f);
        look.bg = static_cast<int16_t>(b);
    }
}

void CursesTerminal::draw(const Screen& screen, bool everything) {
    if (showingNotice_) {
        showingNotice_ = false;
        everything = true;
    }
    if (everything) writer_.forget();
    // Where the terminal can change colours, a palette change is a change of that entry and no
    // cell is drawn again; elsewhere the cells of that colour take its new nearest colour.
    bool recoloured = false;
    for (int i = 0; i < 16; ++i) {
        if (!everything && screen.palette[i] == last_.palette[i]) continue;
        if (colourMode_ == ColourMode::changeable) {
            out_ += terminalCodes_.colourDefinition(16 + i, screen.palette[i]);
            paletteSent_ = true;
        } else {
            int colour = colourOf(i, screen);
            recoloured = recoloured || colour != colours_[i];
            colours_[i] = colour;
        }
    }
    if (recoloured || !looksFound_) findLooks();
    looksFound_ = true;
    writer_.frame(screen, looks_, out_);
    send(out_);
    last_ = screen;
    havePresented_ = true;
    needsFullRepaint_ = false;
}

void CursesTerminal::repaintAll() {
    // The library redraws its own empty screen after a resize; let it, then draw ours.
    clearok(curscr, TRUE);
    refresh();
    terminalCodes_.read(LINES, COLS);
    writer_.forget();
    if (tooSmall())
        showSizeNotice();
    else if (havePresented_)
        draw(last_, true);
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

CursesTerminal::Input CursesTerminal::readInput(int waitMs, std::deque<Stroke>& into) {
    pollfd p{inputFd_, POLLIN, 0};
    int ready = poll(&p, 1, waitMs);
    if (ready < 0) return errno == EINTR ? Input::interrupted : Input::ended;
    if (ready == 0) return Input::quiet;
    uint8_t bytes[512];
    ssize_t n = ::read(inputFd_, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) return Input::interrupted;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Input::quiet;
    if (n <= 0) return Input::ended; // the terminal went away
    for (ssize_t i = 0; i < n; ++i) decoder_.feed(bytes[i], into);
    return Input::bytes;
}

template <typename Enough>
bool CursesTerminal::pump(std::deque<Stroke>& into, bool wait, Enough enough) {
    for (;;) {
        honourSignal();
        followJobControl(into);
        if (!suspended_) followResize();
        if (enough()) return true;
        const bool pending = decoder_.waiting() != KeyDecoder::Waiting::nothing;
        switch (readInput(decoderWaitMs(decoder_, escDelay_, wait ? readWakeMs : 0), into)) {
        case Input::bytes:
        case Input::interrupted:
            break;
        case Input::quiet:
            if (pending)
                decoder_.timeOut(into);
            else if (!wait)
                return true;
            break;
        case Input::ended:
            if (!pending) return false;
            decoder_.timeOut(into);
            break;
        }
    }
}

void CursesTerminal::takeNewSize() {
    pendingResize = 0;
    winsize size{};
    if (ioctl(outFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resize_term(size.ws_row, size.ws_col);
    terminalCodes_.read(LINES, COLS);
}

void CursesTerminal::followResize() {
    if (!pendingResize) return;
    takeNewSize();
    repaintAll();
}

Stroke CursesTerminal::readStroke() {
    if (ended_) throw std::logic_error("key read after the terminal was given back");
    if (!started_) start();
    if (!pump(strokes_, true, [this] { return !strokes_.empty() && !tooSmall(); }))
        throw ProgramExit{128 + SIGHUP, {}}; // no more input: as good as hung up
    Stroke stroke = std::move(strokes_.front());
    strokes_.pop_front();
    return stroke;
}

bool CursesTerminal::strokeWaiting() {
    if (!started_ || ended_ || suspended_) return false;
    pump(strokes_, false, [] { return false; });
    return !strokes_.empty() && !tooSmall();
}

bool CursesTerminal::strokeWithin(int waitMs) {
    if (strokeWaiting() || suspended_ || ended_) return !strokes_.empty();
    // A signal or a resize ends the wait early; the pump then deals with it.
    pollfd input{inputFd_, POLLIN, 0};
    poll(&input, 1, waitMs);
    return strokeWaiting();
}

void CursesTerminal::bell() {
    if (started_ && !ended_ && !suspended_) {
        beep();
        return;
    }
    std::FILE* out = options_.output != nullptr ? options_.output : stdout;
    std::fputc('\a', out);
    std::fflush(out);
}

void CursesTerminal::suspend() {
    if (!started_ || ended_ || suspended_) return;
    giveBackPen();
    def_prog_mode();
    endwin();
    clearWithoutAlternateScreen();
    writeModes(options_.output, modes_.off);
    std::fflush(options_.output);
    suspended_ = true;
}

void CursesTerminal::resume() {
    if (!suspended_) return;
    suspended_ = false;
    reset_prog_mode();
    if (pendingResize) takeNewSize();
    // Back on the full screen, cleared; the next frame draws the screen as it is by then, never
    // the one that was shown before the suspension.
    clearok(curscr, TRUE);
    refresh();
    writer_.forget();
    writeModes(options_.output, modes_.on);
    needsFullRepaint_ = true;
    if (tooSmall()) showSizeNotice();
}

void CursesTerminal::suspendedMessage(std::string_view line) {
    std::FILE* out = options_.output;
    std::string text = printable(line);
    // Yellow: the batch's black on black would hide it.
    if (shellColours(out)) text = colouredLine(text, 14);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

namespace {

// Whether a key stroke came among `strokes`; while none did, what came (a paste, a mouse
// report: no key stroke) is dropped.
bool keyAmong(std::deque<Stroke>& strokes) {
    for (const Stroke& stroke : strokes)
        if (stroke.kind == Stroke::Kind::key) return true;
    strokes.clear();
    return false;
}

} // namespace

void CursesTerminal::waitSuspendedKey() {
    honourSignal();
    RawTty raw(fileno(options_.input));
    // The same decoder as for the browser, so a whole sequence is one stroke here too.
    std::deque<Stroke> strokes;
    pump(strokes, true, [&strokes] { return keyAmong(strokes); });
}

bool CursesTerminal::suspendedKeyTyped() {
    if (!suspended_) return false;
    // The shell's mode keeps typed keys in the line until Enter; without it they can be read.
    RawTty raw(fileno(options_.input));
    std::deque<Stroke> strokes;
    return pump(strokes, false, [&strokes] { return keyAmong(strokes); }) && !strokes.empty();
}

// On a terminal that has no screen of its own to leave, the frame is cleared, so that what
// comes next (a child's output, the exit lines, the shell's prompt) starts at the top.
void CursesTerminal::clearWithoutAlternateScreen() {
    if (!terminalCodes_.normalScreen.empty()) return;
    out_ += terminalCodes_.clearScreen;
    send(out_);
}

void CursesTerminal::shutdown() {
    if (!started_ || ended_) return;
    ended_ = true;
    if (stalled_) {
        // Nothing that could wait on the terminal: the restore bytes tried once, the shell's
        // modes put back without a byte written.
        std::string restore = crashRestoreBytes();
        send(restore);
        if (haveShellModes_) tcsetattr(fileno(options_.input), TCSANOW, &shellModes_);
        disarmCrashRestore();
        releaseSignals();
        return;
    }
    if (!suspended_) {
        giveBackPen();
        endwin();
        clearWithoutAlternateScreen();
    }
    // Also after a child, which may have left modes of its own on.
    writeModes(options_.output, modes_.off);
    delscreen(screen_);
    screen_ = nullptr;
    std::fflush(options_.output);
    disarmCrashRestore();
    releaseSignals();
}

} // namespace bw
