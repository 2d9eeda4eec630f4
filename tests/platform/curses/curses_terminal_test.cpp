/*
 * Runs CursesTerminal against real file descriptors and checks both directions: the bytes it sends
 * and the strokes it makes of the bytes it receives. TerminalOnFiles joins the two, with
 * typeBytes() feeding a pipe and sent() handing back the output since its last call, so a test
 * drains it before the step it wants to measure. Many tests type a plain z after the input under
 * test, because a leftover byte would be read in its place. Environment variables, signal handlers
 * and the current terminfo description belong to the whole process, so the order of setup and
 * teardown matters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <curses.h>
#include <pthread.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/curses/busy_screen.h"
#include "platform/curses/curses_terminal.h"
#include "platform/curses/key_input.h"
#include "platform/curses/terminal_screen.h"
#include "platform/program_exit.h"
#include "support/stroke_print.h"

namespace bw {
namespace {

// A CursesTerminal writing into a file and reading from a pipe, so a test can see every byte
// it sends and feed it the bytes a terminal would.
struct TerminalOnFiles {
    // Opens the streams first, then builds the terminal on them and starts it, so every test
    // begins with a running terminal whose start-up bytes are already part of the output.
    explicit TerminalOnFiles(const char* term, std::vector<int> tabStops = {}) {
        output = std::tmpfile();
        EXPECT_EQ(pipe(keys), 0);
        input = fdopen(keys[0], "r");
        CursesOptions options{output, input, term, screenRows, screenColumns};
        options.tabStops = std::move(tabStops);
        terminal.emplace(options);
        terminal->start();
    }
    // The terminal goes first, while the streams it was given are still open. Closing input also
    // closes keys[0], which fdopen took over, so the write end alone is closed by hand.
    ~TerminalOnFiles() {
        terminal.reset();
        std::fclose(input);
        close(keys[1]);
        std::fclose(output);
    }
    // The bytes sent since the last call.
    std::string sent() {
        // Buffered bytes must reach the file before its end is measured, or they would turn up in
        // a later call.
        std::fflush(output);
        long end = std::ftell(output);
        std::string bytes(static_cast<size_t>(end - mark), '\0');
        // A stream open for update needs a flush or a seek between writing and reading, and
        // another between reading and writing; the seek back to the end below serves as the second
        // and keeps new output behind the old.
        std::fseek(output, mark, SEEK_SET);
        size_t got = std::fread(bytes.data(), 1, bytes.size(), output);
        bytes.resize(got);
        std::fseek(output, end, SEEK_SET);
        mark = end;
        return bytes;
    }
    // The few bytes a test types fit in the pipe's buffer, so a test can write them before it
    // reads, on the same thread, without blocking. A failed ASSERT leaves this helper, not the
    // calling test.
    void typeBytes(const std::string& bytes) {
        ASSERT_EQ(write(keys[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    std::FILE* output = nullptr;
    std::FILE* input = nullptr;
    // The read end belongs to input once it is opened; the write end is the typing side, and is -1
    // after a test has closed it itself.
    int keys[2] = {-1, -1};
    // The offset in output up to which sent() has already handed out bytes.
    long mark = 0;
    // Optional so that it can be built after the streams exist and be destroyed before they close.
    std::optional<CursesTerminal> terminal;
};

using test::busyScreen;

// Overlapping matches count too, as the search goes on one character after the last hit: "##" is
// found twice in "###".
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The exit code the read ends with, or -1 if it returned a stroke, a value that no expected 128 +
// signal can equal.
int exitCodeOfRead(CursesTerminal& terminal) {
    try {
        terminal.readStroke();
    } catch (const ProgramExit& e) {
        return e.code;
    }
    return -1;
}

TEST(CursesTerminal, AWaitForAStrokeEndsWithTheTimeOrWithTheStroke) {
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    TerminalOnFiles t("xterm-256color");
    auto start = Clock::now();
    EXPECT_FALSE(t.terminal->strokeWithin(100));
    // Ten milliseconds under the limit asked for, so that a coarse timer does not fail the test.
    EXPECT_GE(Clock::now() - start, 90ms);

    std::thread typist([&] {
        std::this_thread::sleep_for(50ms);
        t.typeBytes("a");
    });
    start = Clock::now();
    EXPECT_TRUE(t.terminal->strokeWithin(5000));
    // The byte comes after 50 ms; half the limit leaves room for a slow machine and still shows
    // that the stroke ended the wait, not the time.
    EXPECT_LT(Clock::now() - start, 2500ms);
    typist.join();
    // The wait reports the stroke without taking it, so it is still there to read.
    EXPECT_EQ(t.terminal->readStroke().bytes, std::vector<uint8_t>{'a'});
}

// What goes out under `term` when colour 2 of a busy screen already shown changes.
std::string sentForPaletteChange(const char* term) {
    // The first frame is drained, and the second differs from it in the palette alone, so what is
    // returned is the price of the colour change.
    TerminalOnFiles t(term);
    Screen s = busyScreen();
    t.terminal->present(s);
    t.sent();
    s.palette[2] = {10, 10, 12};
    t.terminal->present(s);
    return t.sent();
}

TEST(CursesTerminal, APaletteChangeIsOneColourDefinitionWhereColoursCanChange) {
    std::string out = sentForPaletteChange("xterm-256color");
    // Colour 2 lives on entry 18; 10/63 of the scale is 0x28 of 0xFF.
    EXPECT_EQ(count(out, "\033]4;18;rgb:28/28/30"), 1u) << out;
    // The definition looked for above is 19 bytes long, which leaves room for its terminator and
    // little else; one row of cells would already take 80.
    EXPECT_LT(out.size(), 40u) << "no cell is drawn again";
}

TEST(CursesTerminal, APaletteChangeRedrawsTheCellsOfThatColourElsewhere) {
    std::string out = sentForPaletteChange("tmux-256color");
    EXPECT_EQ(out.find("\033]4;"), std::string::npos);
    // In the xterm palette entry 235 is the grey 38/38/38. The new colour is 40/40/48 on the same
    // scale, at a squared distance of 108, against 128 for entry 236, the grey 48/48/48.
    EXPECT_NE(out.find("48;5;235"), std::string::npos) << "the new tint, fixed entry 235";
    // Odd rows (background 2) are drawn again, even rows (background 4) are not.
    EXPECT_GT(out.size(), 13 * 80u);
    // The 13 odd rows hold 1040 one-byte letters, hence the lower bound; the upper one allows as
    // much again for moves and colour codes.
    EXPECT_LT(out.size(), 13 * 80u * 2);
}

// A stroke of two bytes is zero and then the PC scan code, so {0, 59} is F1 and {0, 35} is Alt-H;
// a stroke of one byte is a character in code page 437, where é is 0x82. Several sequences share a
// stroke because terminals differ in what they send for the same key.
TEST(CursesTerminal, TerminalKeySequencesBecomePcStrokes) {
    const struct {
        const char* term;
        const char* bytes;
        Stroke stroke;
    } cases[] = {
        {"xterm-256color", "\033OP", {0, 59}},
        {"xterm-256color", "\033[21~", {0, 68}},
        {"xterm-256color", "\033[5;5~", {0, 132}},
        {"xterm-256color", "\033[6;5~", {0, 118}},
        {"screen-256color", "\033[5;5~", {0, 132}},
        {"screen-256color", "\033[6;5~", {0, 118}},
        {"xterm-256color", "\033[1~", {0, 71}},
        {"xterm-256color", "\033[7~", {0, 71}},
        {"xterm-256color", "\033[H", {0, 71}},
        {"xterm-256color", "\033OH", {0, 71}},
        {"tmux-256color", "\033OH", {0, 71}},
        {"screen-256color", "\033[H", {0, 71}},
        {"xterm-256color", "\033[4~", {0, 79}},
        {"xterm-256color", "\033[8~", {0, 79}},
        {"xterm-256color", "\033[F", {0, 79}},
        {"tmux-256color", "\033OF", {0, 79}},
        {"xterm-256color", "\033[5~", {0, 73}},
        {"xterm-256color", "\033[3~", {0, 83}},
        {"xterm-256color", "\033OA", {0, 72}},
        {"xterm-256color", "\x7f", {8}},
        {"xterm-256color", "\b", {8}},
        {"xterm-256color", "\r", {13}},
        {"xterm-256color", "\t", {9}},
        {"xterm-256color", "\x13", {19}},
        {"xterm-256color", "\033h", {0, 35}},
        {"xterm-256color", "\033H", {0, 35}},
        {"xterm-256color", "\033", {27}},
        {"xterm-256color", "\xc3\xa9", {0x82}},
    };
    for (const auto& c : cases) {
        // Adding the comparison to the pointer skips a leading Esc, which would otherwise act on
        // the terminal that prints the failure.
        SCOPED_TRACE(std::string(c.term) + " " + (c.bytes + (c.bytes[0] == 27)));
        TerminalOnFiles t(c.term);
        EXPECT_FALSE(t.terminal->strokeWaiting());
        t.typeBytes(c.bytes);
        EXPECT_EQ(t.terminal->readStroke(), c.stroke);
        t.typeBytes("z"); // nothing of the sequence is left behind
        EXPECT_EQ(t.terminal->readStroke(), Stroke{'z'});
    }
}

TEST(CursesTerminal, ACharacterWithoutAGlyphIsNoKeyAndAnUnknownSequenceIsNothing) {
    TerminalOnFiles t("xterm-256color");
    t.typeBytes("\xe2\x82\xac"); // the euro sign: no cp437 glyph
    t.typeBytes("\033[25~\033[1;5Pq");
    // The euro sign still gives a stroke, one that says it has no glyph, while the two unknown
    // sequences give none: the next read goes straight to the q.
    EXPECT_EQ(t.terminal->readStroke(), Stroke::withoutGlyph());
    EXPECT_EQ(t.terminal->readStroke(), Stroke{'q'});
}

constexpr const char* everyTerm[] = {"vt100",          "vt220",         "linux",
                                     "xterm-256color", "tmux-256color", "screen-256color"};

TEST(CursesTerminal, EveryKeyOfTheTableArrivesUnderEveryTerm) {
    // The terminal description's own sequence of each key, where it has one.
    const struct {
        // The terminfo name to look up; the stroke beside it must come out whatever bytes the
        // description holds for that name.
        const char* capability;
        Stroke stroke;
    } described[] = {
        {"kf1", {0, 59}},    {"kf2", {0, 60}},    {"kf3", {0, 61}},   {"kf4", {0, 62}},
        {"kf5", {0, 63}},    {"kf6", {0, 64}},    {"kf7", {0, 65}},   {"kf8", {0, 66}},
        {"kf9", {0, 67}},    {"kf10", {0, 68}},   {"khome", {0, 71}}, {"kcuu1", {0, 72}},
        {"kpp", {0, 73}},    {"kcub1", {0, 75}},  {"kcuf1", {0, 77}}, {"kend", {0, 79}},
        {"kcud1", {0, 80}},  {"knp", {0, 81}},    {"kich1", {0, 82}}, {"kdch1", {0, 83}},
        {"kPRV5", {0, 132}}, {"kNXT5", {0, 118}}, {"kbs", {8}},
    };
    // What real terminals send, whatever TERM says.
    const struct {
        // A std::string, as the last entry is a single zero byte, which a C string could not hold.
        std::string bytes;
        Stroke stroke;
    } sent[] = {
        {"\033[5~", {0, 73}}, {"\033[6~", {0, 81}},    {"\033[2~", {0, 82}},
        {"\033[3~", {0, 83}}, {"\033[15~", {0, 63}},   {"\033[21~", {0, 68}},
        {"\033OP", {0, 59}},  {"\033OS", {0, 62}},     {"\033[A", {0, 72}},
        {"\033OB", {0, 80}},  {"\033[H", {0, 71}},     {"\033OF", {0, 79}},
        {"\033[1~", {0, 71}}, {"\033[4~", {0, 79}},    {"\033[7~", {0, 71}},
        {"\033[8~", {0, 79}}, {"\033[5;5~", {0, 132}}, {"\033[6;5~", {0, 118}},
        {"\033h", {0, 35}},   {"\033p", {0, 25}},      {std::string(1, '\0'), {0, 3}},
    };
    for (const char* term : everyTerm) {
        SCOPED_TRACE(term);
        TerminalOnFiles t(term);
        for (const auto& d : described) {
            // The lookup uses the process's current description, which is that of t, so it has to
            // happen while t is alive. A null result means the key is absent and -1 that the name
            // is no string capability; both are skipped.
            const char* bytes = tigetstr(d.capability);
            if (bytes == nullptr || bytes == reinterpret_cast<char*>(-1)) continue;
            SCOPED_TRACE(d.capability);
            t.typeBytes(bytes);
            EXPECT_EQ(t.terminal->readStroke(), d.stroke);
        }
        for (const auto& k : sent) {
            SCOPED_TRACE(k.bytes.substr(1));
            t.typeBytes(k.bytes);
            EXPECT_EQ(t.terminal->readStroke(), k.stroke);
        }
        // Unknown sequences are nothing; so is a mouse report where the mouse was not asked for.
        t.typeBytes(std::string("\033[25~\033[1;5P\033Oj") +
                    (tigetstr("kmous") == nullptr ? "\033[M #)" : "") + "z");
        // The mouse report would be a click at column 3, row 9 ('#' is 35 and ')' is 41, each less
        // 32). It is typed where the description has no kmous, and like the unknown sequences it
        // must vanish whole.
        EXPECT_EQ(t.terminal->readStroke(), Stroke{'z'});
    }
}

TEST(CursesTerminal, ASequenceSplitAcrossReadsIsOneStroke) {
    // The first part, a pause, then the rest: within the wait for a sequence's rest, but well
    // past the Esc delay.
    const struct {
        // What is typed before and after the pause. In the last case the pause outlasts the Esc
        // delay, so the same two bytes that mean Alt-H together come out as two strokes.
        std::string first, rest;
        std::vector<Stroke> strokes;
    } cases[] = {
        {"\033[6", "~", {{0, 81}}},
        {"\033[", "5;5~", {{0, 132}}},
        {"\033[<0;3", ";9M", {Stroke::mouseReport({MouseReport::Action::click, 3, 9})}},
        {"\033[200~ab", "c\033[201~", {Stroke::pasted({'a', 'b', 'c'})}},
        {"\xC3", "\xA4", {{0x84}}},
        {"\033", "h", {{27}, {'h'}}}, // Alt sends both at once; after a pause, Esc is Esc
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.substr(1) + c.rest);
        TerminalOnFiles t("xterm-256color");
        t.typeBytes(c.first);
        // The rest is typed from another thread because this one is already blocked in
        // readStroke() on the unfinished sequence.
        std::thread rest([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            t.typeBytes(c.rest);
        });
        for (const Stroke& s : c.strokes) EXPECT_EQ(t.terminal->readStroke(), s);
        // Joined before the z is typed, so that z is certain to come after the rest.
        rest.join();
        t.typeBytes("z");
        EXPECT_EQ(t.terminal->readStroke(), Stroke{'z'});
    }
}

// Every byte reaches the decoder as it comes: one that is not UTF-8 takes nothing with it, and
// what follows it is there at once, without a wait.
TEST(CursesTerminal, ABadByteIsDroppedAloneAndWhatFollowsComesAtOnce) {
    // The byte 0xE4 opens a three-byte character, but g cannot continue one, so 0xE4 goes and g
    // stays. In the click the coordinates are raw bytes with 32 added, 0xE0 for 192 and 0xA0 for
    // 128, and must not be taken for UTF-8. Literals are split after a hex escape because it would
    // swallow a following hex digit such as B.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<Stroke> strokes;
    } cases[] = {
        {"a byte no character starts with",
         "\xff"
         "x",
         {{'x'}}},
        {"Latin-1 letters", "J\xe4ger M", {{'J'}, {'g'}, {'e'}, {'r'}, {' '}, {'M'}}},
        {"Enter after a bad byte",
         "A\xff"
         "B\r",
         {{'A'}, {'B'}, {13}}},
        {"a paste",
         "\033[200~A\xff"
         "BC\xc3"
         "DE\033[201~",
         {Stroke::pasted({'A', 'B', 'C', 'D', 'E'})}},
        {"a click right of column 95",
         "\033[M \xe0\xa0",
         {Stroke::mouseReport({MouseReport::Action::click, 192, 128})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalOnFiles t("xterm-256color");
        t.typeBytes(c.bytes);
        for (const Stroke& s : c.strokes) {
            // Asked before each read: a stroke held back for a possible continuation would not be
            // waiting yet. It is an ASSERT because the read after it could block.
            ASSERT_TRUE(t.terminal->strokeWaiting());
            EXPECT_EQ(t.terminal->readStroke(), s);
        }
        EXPECT_FALSE(t.terminal->strokeWaiting());
    }
}

// A lone Esc waits the Esc delay for a byte that would make it a key, ESCDELAY where it is set.
TEST(CursesTerminal, ALoneEscWaitsTheEscDelay) {
    using Clock = std::chrono::steady_clock;
    // No setting and a setting that is not a number both have to give the default.
    const struct {
        const char* setting;
        int ms;
    } cases[] = {{nullptr, defaultEscDelayMs}, {"300", 300}, {"no number", defaultEscDelayMs}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "-");
        if (c.setting)
            setenv("ESCDELAY", c.setting, 1);
        else
            unsetenv("ESCDELAY");
        // Built after the variable is set, so that the setting is in place whenever the terminal
        // looks it up.
        TerminalOnFiles t("xterm-256color");
        // The clock starts before the byte is typed, so the measured time cannot come out shorter
        // than the delay itself.
        auto start = Clock::now();
        t.typeBytes("\033");
        EXPECT_EQ(t.terminal->readStroke(), Stroke{27});
        auto waited = Clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(c.ms));
        EXPECT_LT(waited, std::chrono::milliseconds(c.ms + 1000));
        if (!c.setting)
            RecordProperty(
                "lone_esc_ms",
                std::to_string(
                    std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
    }
    unsetenv("ESCDELAY");
}

TEST(CursesTerminal, TheEndOfTheInputEndsTheProgramAsAHangUpWould) {
    TerminalOnFiles t("xterm-256color");
    t.typeBytes("a");
    // With the write end closed, the pipe gives what it still holds and then end of file: the a is
    // delivered first, and the read after it ends the program with 129. Setting the descriptor to
    // -1 keeps the destructor from closing a number that may be in use again.
    close(t.keys[1]);
    t.keys[1] = -1;
    EXPECT_EQ(t.terminal->readStroke(), Stroke{'a'});
    EXPECT_EQ(exitCodeOfRead(*t.terminal), 128 + SIGHUP);
}

TEST(CursesTerminal, ModesAreOnWhileTheTerminalIsOursAndOffAroundAChild) {
    // Mode 1000 reports mouse buttons, 1006 chooses the decimal form of the reports, 2004 brackets
    // pastes, and the keypad string selects application cursor keys and keypad.
    const std::string mouseOn = "\033[?1000h\033[?1006h", pasteOn = "\033[?2004h",
                      keypadOn = "\033[?1h\033=", mouseOff = "\033[?1000l",
                      pasteOff = "\033[?2004l";
    TerminalOnFiles t("xterm-256color");
    t.terminal->present(busyScreen());
    std::string started = t.sent();
    EXPECT_EQ(count(started, mouseOn), 1u);
    EXPECT_EQ(count(started, pasteOn), 1u);
    EXPECT_EQ(count(started, keypadOn), 1u);

    t.terminal->suspend();
    std::string suspended = t.sent();
    EXPECT_EQ(count(suspended, mouseOff), 1u);
    EXPECT_EQ(count(suspended, pasteOff), 1u);
    EXPECT_EQ(count(suspended, "\033[?1003l"), 1u) << "modes a child may set, too";
    EXPECT_EQ(count(suspended, mouseOn), 0u);

    t.terminal->resume();
    std::string resumed = t.sent();
    EXPECT_EQ(count(resumed, mouseOn), 1u);
    EXPECT_EQ(count(resumed, pasteOn), 1u);
    // Resuming sends the off codes before the on codes; the other way round it would switch off
    // what it had just switched on.
    EXPECT_LT(resumed.find(mouseOff), resumed.find(mouseOn)) << "what a child left on ends";

    t.terminal->suspend();
    // Drains the bytes of the second suspend, so the mouse-off counted next can come from
    // shutdown() alone.
    t.sent();
    t.terminal->shutdown();
    EXPECT_EQ(count(t.sent(), mouseOff), 1u) << "an end while a child runs";
}

TEST(CursesTerminal, ModesAreOffAtTheEnd) {
    const std::string mouseOn = "\033[?1000h", mouseOff = "\033[?1000l", pasteOff = "\033[?2004l",
                      keypadOff = "\033[?1l\033>";
    TerminalOnFiles t("xterm-256color");
    t.terminal->present(busyScreen());
    t.sent();
    t.terminal->shutdown();
    std::string ended = t.sent();
    EXPECT_EQ(count(ended, mouseOff), 1u);
    EXPECT_EQ(count(ended, pasteOff), 1u);
    // A repeat is accepted here, unlike for the mouse and paste codes, which must go out exactly
    // once.
    EXPECT_GE(count(ended, keypadOff), 1u);
    EXPECT_EQ(count(ended, mouseOn), 0u);
}

TEST(CursesTerminal, TheMouseIsLeftToTheTerminalWhereItReportsNoneOrWhenAsked) {
    const struct {
        const char* term;
        const char* setting; // BLURBWRIGHT_MOUSE, or none
        bool mouse;
    } cases[] = {
        {"xterm-256color", nullptr, true},  {"tmux-256color", nullptr, true},
        {"screen-256color", nullptr, true}, {"vt220", nullptr, false},
        {"vt100", nullptr, false},          {"xterm-256color", "0", false},
        {"xterm-256color", "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + (c.setting ? c.setting : "-"));
        // A null setting removes the variable rather than leaving the value of the case before.
        if (c.setting)
            setenv("BLURBWRIGHT_MOUSE", c.setting, 1);
        else
            unsetenv("BLURBWRIGHT_MOUSE");
        TerminalOnFiles t(c.term);
        t.terminal->present(busyScreen());
        std::string started = t.sent();
        EXPECT_EQ(started.find("\033[?1000h") != std::string::npos, c.mouse);
        EXPECT_NE(started.find("\033[?2004h"), std::string::npos) << "paste is always on";
    }
    unsetenv("BLURBWRIGHT_MOUSE");
}

TEST(CursesTerminal, ASignalThatCameBeforeTheReadEndsIt) {
    TerminalOnFiles t("xterm-256color");
    // raise() returns after the handler has run, so the signal is already noted when the read
    // begins. The a is there to be read, yet the signal must win. It needs the started terminal's
    // handler, as the default action of SIGHUP would kill the test program.
    std::raise(SIGHUP);
    t.typeBytes("a");
    EXPECT_EQ(exitCodeOfRead(*t.terminal), 128 + SIGHUP);
}

TEST(CursesTerminal, ASignalEndsABlockedReadAndShutdownPutsTheHandlersBack) {
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    {
        TerminalOnFiles t("xterm-256color");
        pthread_t reader = pthread_self();
        std::thread sender([reader] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Sent to the reading thread itself, since a signal to the process could be delivered
            // to this thread and leave the read blocked. The 50 ms before it give the read time to
            // block.
            pthread_kill(reader, SIGTERM);
        });
        EXPECT_EQ(exitCodeOfRead(*t.terminal), 128 + SIGTERM);
        sender.join();
        t.terminal->shutdown();
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(CursesTerminal, WhileSuspendedAMessageShowsAndAWholeStrokeIsTaken) {
    TerminalOnFiles t("xterm-256color");
    t.terminal->present(busyScreen());
    t.terminal->suspend();
    t.sent();
    t.terminal->suspendedMessage("zip failed with exit code 3\a");
    EXPECT_EQ(t.sent(), "zip failed with exit code 3?\n") << "no control byte acts";
    // Six bytes for one key: waitSuspendedKey() must take them all, or the last read of this test
    // would meet the remainder before the z.
    t.typeBytes("\033[5;5~");
    t.terminal->waitSuspendedKey();
    t.terminal->resume();
    // The screen as it is now: the old frame never shows again, not even for a moment.
    Screen now;
    // Alternating characters rule out a run sent once with a repeat count, so the 40 odd columns
    // must show up as 40 separate # bytes.
    for (int c = 1; c <= screenColumns; ++c)
        now.at(c, 1) = {c % 2 ? uint8_t{'#'} : uint8_t{'+'}, 0x07};
    t.terminal->present(now);
    std::string after = t.sent();
    // Every row of the busy screen runs through the alphabet about three times, so any old row
    // would contain ABC.
    EXPECT_EQ(after.find("ABC"), std::string::npos) << "a row of the frame before";
    EXPECT_EQ(count(after, "#"), 40u) << "everything is drawn again";
    t.typeBytes("z");
    EXPECT_EQ(t.terminal->readStroke(), Stroke{'z'}) << "no part of the stroke is left";
}

// A crash while the terminal is held: what reaches the terminal gives it back whole, and the
// program still dies of the signal it had.
TEST(CursesTerminal, ACrashWritesThePreparedRestoreAndDiesOfItsSignal) {
    for (int signal : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(signal);
        TerminalOnFiles t("xterm-256color");
        t.terminal->present(busyScreen());
        t.sent();
        // The child inherits the started terminal, its handlers and the output file. The output
        // was drained just before, so what sent() returns afterwards was written during the crash.
        pid_t child = fork();
        if (child == 0) {
            std::raise(signal);
            // Reached if the signal did not kill the child, which then fails the WIFSIGNALED
            // check. _exit() skips the exit handlers and stream flushes, which belong to the
            // parent.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        std::string out = t.sent();
        for (const char* part :
             {"\033[m", "\033[?25h", "\033[?1l\033>", "\033[?1000l", "\033[?1002l", "\033[?1006l",
              "\033[?2004l", "\033]104\007", "\033[?1049l"})
            EXPECT_NE(out.find(part), std::string::npos) << part;
        // The first match must sit exactly this far from the end, so the switch back happens once
        // and nothing but the window title code follows it.
        EXPECT_EQ(out.find("\033[?1049l"),
                  out.size() - std::string("\033[?1049l\033[23;0;0t").size())
            << "the normal screen comes last";
    }
}

// The program's own tab stop stands while the program has the terminal; the terminal's first
// ones, every eight columns, are back around a child, at the end and after a crash.
TEST(CursesTerminal, TheTabStopsAreTheProgramsOnlyWhileItHasTheTerminal) {
    // Columns count from zero: the terminal's stops are the multiples of 8 below 80, and the
    // program's one stop at 47 replaces them all.
    const std::vector<int> own{47}, first{8, 16, 24, 32, 40, 48, 56, 64, 72};
    TerminalOnFiles t("tmux-256color", own);
    // Keeps state from one apply() to the next, so every piece of output has to be passed to it in
    // order.
    test::TerminalScreen shown(screenRows, screenColumns);
    t.terminal->present(busyScreen());
    shown.apply(t.sent());
    EXPECT_EQ(shown.tabStops(), own);
    t.terminal->suspend();
    shown.apply(t.sent());
    EXPECT_EQ(shown.tabStops(), first) << "around a child";
    t.terminal->resume();
    t.terminal->present(busyScreen());
    shown.apply(t.sent());
    EXPECT_EQ(shown.tabStops(), own);
    pid_t child = fork();
    if (child == 0) {
        std::raise(SIGSEGV);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The crash is played on a copy. The parent still holds its terminal, and shown must keep the
    // program's stop so that the last check proves shutdown() itself restores the others.
    test::TerminalScreen crashed = shown;
    crashed.apply(t.sent());
    EXPECT_EQ(crashed.tabStops(), first) << "after a crash";
    t.terminal->shutdown();
    shown.apply(t.sent());
    EXPECT_EQ(shown.tabStops(), first) << "at the end";
}

TEST(CursesTerminal, ShutdownIsSafeUnstartedAndTwice) {
    // Built but not started, so shutdown() runs with no terminal taken over.
    CursesTerminal never(CursesOptions{stdout, stdin, "xterm-256color", 25, 80});
    never.shutdown();
    TerminalOnFiles t("xterm-256color");
    t.terminal->shutdown();
    t.terminal->shutdown();
    std::string out = t.sent();
    // Looks at the output of both calls together, so it asks that the normal screen came back, not
    // which call did it.
    EXPECT_NE(out.find("\033[?1049l"), std::string::npos) << "back on the normal screen";
}

} // namespace
} // namespace bw
