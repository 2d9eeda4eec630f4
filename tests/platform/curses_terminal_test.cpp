/*
 * Drives a CursesTerminal against a temporary file and a pipe, so that its output can be compared
 * as bytes and its input typed by the test. A drawing test lets `sent()` discard what came so far,
 * calls `present()`, and takes the bytes of that frame alone from the next `sent()`. A key test
 * writes bytes into the pipe and compares the stroke read from them. Signals sent here reach the
 * test process itself, so a terminal must be started before one is sent.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/curses/curses_terminal.h"
#include "platform/program_exit.h"

namespace bw {
namespace {

// A CursesTerminal writing into a file and reading from a pipe, so a test can see every byte
// it sends and feed it the bytes a terminal would.
struct TerminalOnFiles {
    // The terminal is built last because its options take both streams. What `start()` writes
    // stays in `output` until the next `sent()`, so a test that measures a frame must drop those
    // bytes first.
    explicit TerminalOnFiles(const char* term) {
        output = std::tmpfile();
        EXPECT_EQ(pipe(keys), 0);
        input = fdopen(keys[0], "r");
        terminal.emplace(CursesOptions{output, input, term, screenRows, screenColumns});
        terminal->start();
    }
    // The terminal goes first, while its streams are still open. Closing `input` also closes
    // keys[0], which it took over through fdopen, so only the writing end is closed by hand.
    ~TerminalOnFiles() {
        terminal.reset();
        std::fclose(input);
        close(keys[1]);
        std::fclose(output);
    }
    // The bytes sent since the last call.
    std::string sent() {
        // Flushing brings buffered bytes into the file before its end is measured.
        std::fflush(output);
        long end = std::ftell(output);
        std::string bytes(static_cast<size_t>(end - mark), '\0');
        std::fseek(output, mark, SEEK_SET);
        size_t got = std::fread(bytes.data(), 1, bytes.size(), output);
        bytes.resize(got);
        // One stream serves both writing and reading, so it needs a seek between the two. Without
        // the return to the end, the terminal's next bytes would overwrite earlier ones.
        std::fseek(output, end, SEEK_SET);
        mark = end;
        return bytes;
    }
    void typeBytes(const std::string& bytes) {
        // A key sequence goes into the pipe in one write, so its bytes arrive together and no gap
        // can make its Esc look like a key of its own.
        ASSERT_EQ(write(keys[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    std::FILE* output = nullptr;
    std::FILE* input = nullptr;
    int keys[2] = {-1, -1};
    // Offset in `output` up to which `sent()` has handed out the bytes.
    long mark = 0;
    // Optional so that it can be built after the streams and destroyed before them.
    std::optional<CursesTerminal> terminal;
};

// Neighbouring cells hold different capitals, and odd rows have background 2 where even rows have
// background 4. Cell (1, 1) is 'A' + 2 = 'C' in 0x2F. The palette tests rely on the alternating
// rows, and the row test on there being no small letter.
Screen busyScreen() {
    Screen s;
    for (int r = 1; r <= screenRows; ++r)
        for (int c = 1; c <= screenColumns; ++c)
            s.at(c, r) = {static_cast<uint8_t>('A' + (c + r) % 26),
                          static_cast<uint8_t>(r % 2 ? 0x2F : 0x4E)};
    return s;
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search goes on one byte after each hit, so overlapping hits count too: "aa" is found
    // twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(CursesTerminal, SendsOnlyWhatChanged) {
    TerminalOnFiles t("xterm-256color");
    t.sent();
    Screen s = busyScreen();
    t.terminal->present(s);
    size_t full = t.sent().size();
    // The screen has 80 * 25 = 2000 cells of at least one byte each, so a full repaint must exceed
    // that even before moves and colours.
    EXPECT_GT(full, 2000u);

    t.terminal->present(s);
    EXPECT_LT(t.sent().size(), 16u) << "nothing changed";

    for (int c = 1; c <= screenColumns; ++c) s.at(c, 12).ch = 'x';
    t.terminal->present(s);
    size_t oneRow = t.sent().size();
    EXPECT_GT(oneRow, 80u);
    // The 80 new glyphs take 80 bytes, which leaves at most 119 for the move, the colours and the
    // cursor.
    EXPECT_LT(oneRow, 200u);
    RecordProperty("full_repaint_bytes", std::to_string(full));
    RecordProperty("one_row_bytes", std::to_string(oneRow));
}

TEST(CursesTerminal, AWaitForAStrokeEndsWithTheTimeOrWithTheStroke) {
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    TerminalOnFiles t("xterm-256color");
    auto start = Clock::now();
    EXPECT_FALSE(t.terminal->strokeWithin(100));
    // The bound is a little under the 100 ms asked for, to allow for coarse timers.
    EXPECT_GE(Clock::now() - start, 90ms);

    std::thread typist([&] {
        std::this_thread::sleep_for(50ms);
        t.typeBytes("a");
    });
    start = Clock::now();
    EXPECT_TRUE(t.terminal->strokeWithin(5000));
    // The stroke comes after about 50 ms. Half of the 5000 ms limit leaves room for a slow machine
    // and still proves that the stroke, not the time, ended the wait.
    EXPECT_LT(Clock::now() - start, 2500ms);
    // The typist uses `t` by reference, so it must be done before `t` goes.
    typist.join();
    // Waiting only looks: the stroke is still there to be read.
    EXPECT_EQ(t.terminal->readStroke(), std::vector<uint8_t>{'a'});
}

TEST(CursesTerminal, GlyphsGoOutAsUtf8AndNoControlByte) {
    TerminalOnFiles t("xterm-256color");
    t.sent();
    Screen s;
    const uint8_t bytes[] = {0x01, 0x07, 0x08, 0x0A, 0x0D, 0x1B, 0x7F, 0xCD, 0xBA, 0xFF};
    for (size_t i = 0; i < sizeof bytes; ++i) s.at(static_cast<int>(i) + 1, 1) = {bytes[i], 7};
    t.terminal->present(s);
    std::string out = t.sent();
    // The glyphs stand in neighbouring cells of one colour, so no move or colour code may split
    // this text.
    EXPECT_NE(out.find("☺•◘◙♪←⌂═║\u00A0"), std::string::npos);
    // Only the terminal's own controls: escape sequences and cursor motion.
    for (char c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32) {
            EXPECT_TRUE(u == 0x1B || u == '\r' || u == '\n' || u == '\b') << int{u};
        }
    }
}

TEST(CursesTerminal, APaletteChangeIsOneColourDefinitionWhereColoursCanChange) {
    TerminalOnFiles t("xterm-256color");
    Screen s = busyScreen();
    t.terminal->present(s);
    t.sent();
    // Palette parts run from 0 to 63. The blue part 12 comes to 48 of 255, the 30 at the end of
    // the expected definition.
    s.palette[2] = {10, 10, 12};
    t.terminal->present(s);
    std::string out = t.sent();
    // Colour 2 lives on entry 18; 10/63 of the scale is 0x28 of 0xFF.
    EXPECT_EQ(count(out, "\033]4;18;rgb:28/28/30"), 1u) << out;
    EXPECT_LT(out.size(), 40u) << "no cell is drawn again";
}

TEST(CursesTerminal, APaletteChangeRedrawsTheCellsOfThatColourElsewhere) {
    TerminalOnFiles t("tmux-256color");
    Screen s = busyScreen();
    t.terminal->present(s);
    t.sent();
    s.palette[2] = {10, 10, 12};
    t.terminal->present(s);
    std::string out = t.sent();
    EXPECT_EQ(out.find("\033]4;"), std::string::npos);
    // Entry 235 of the xterm palette is the grey of level 8 + 3 * 10 = 38, near the 40, 40, 48
    // that the new colour comes to.
    EXPECT_NE(out.find("48;5;235"), std::string::npos) << "the new tint, fixed entry 235";
    // Odd rows (background 2) are drawn again, even rows (background 4) are not.
    EXPECT_GT(out.size(), 13 * 80u);
    EXPECT_LT(out.size(), 13 * 80u * 2);
}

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
        // Skips a leading Esc so that the trace does not act on the terminal showing the test
        // results.
        SCOPED_TRACE(std::string(c.term) + " " + (c.bytes + (c.bytes[0] == 27)));
        TerminalOnFiles t(c.term);
        EXPECT_FALSE(t.terminal->strokeWaiting());
        t.typeBytes(c.bytes);
        EXPECT_EQ(t.terminal->readStroke(), c.stroke);
        // The z is typed only after the first read. Sent together with the lone Esc it would form
        // the bytes of Alt-Z.
        t.typeBytes("z"); // nothing of the sequence is left behind
        EXPECT_EQ(t.terminal->readStroke(), Stroke{'z'});
    }
}

TEST(CursesTerminal, KeysWithoutAPcStrokeAreDropped) {
    TerminalOnFiles t("xterm-256color");
    t.typeBytes("\xe2\x82\xac"); // the euro sign: no cp437 glyph
    t.typeBytes("q");
    // The first read must pass over the dropped character and go on to q instead of returning an
    // empty stroke.
    EXPECT_EQ(t.terminal->readStroke(), Stroke{'q'});
}

int exitCodeOfRead(CursesTerminal& terminal) {
    try {
        terminal.readStroke();
    } catch (const ProgramExit& e) {
        return e.code;
    }
    // No exit code of a signal is negative, so -1 can only mean that the read returned a stroke.
    return -1;
}

TEST(CursesTerminal, ASignalThatCameBeforeTheReadEndsIt) {
    TerminalOnFiles t("xterm-256color");
    std::raise(SIGHUP);
    // A stroke is ready as well, so this shows that the pending signal wins over input. The
    // expected code is 128 + 1 = 129.
    t.typeBytes("a");
    EXPECT_EQ(exitCodeOfRead(*t.terminal), 128 + SIGHUP);
}

TEST(CursesTerminal, ASignalEndsABlockedReadAndShutdownPutsTheHandlersBack) {
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    {
        TerminalOnFiles t("xterm-256color");
        // Taken outside the lambda, where pthread_self would name the sending thread.
        pthread_t reader = pthread_self();
        std::thread sender([reader] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Aimed at the reading thread: a signal to the whole process could be delivered to the
            // sender and leave the read blocked.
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
    // Drops the bytes of the frame and of suspending, so the message is compared alone.
    t.sent();
    t.terminal->suspendedMessage("zip failed with exit code 3\a");
    EXPECT_EQ(t.sent(), "zip failed with exit code 3?\n") << "no control byte acts";
    t.typeBytes("\033[5;5~");
    // The six bytes are one stroke. Had the wait taken only the first, the rest would turn up in
    // the read below.
    t.terminal->waitSuspendedKey();
    t.terminal->resume();
    EXPECT_GT(t.sent().size(), 2000u) << "everything is drawn again";
    t.typeBytes("z");
    EXPECT_EQ(t.terminal->readStroke(), Stroke{'z'}) << "no part of the stroke is left";
}

TEST(CursesTerminal, ShutdownIsSafeUnstartedAndTwice) {
    // Never started, so its shutdown has nothing to undo on the real standard streams.
    CursesTerminal never(CursesOptions{stdout, stdin, "xterm-256color", 25, 80});
    never.shutdown();
    TerminalOnFiles t("xterm-256color");
    t.terminal->shutdown();
    t.terminal->shutdown();
    std::string out = t.sent();
    EXPECT_NE(out.find("\033[?1049l"), std::string::npos) << "back on the normal screen";
}

} // namespace
} // namespace bw
