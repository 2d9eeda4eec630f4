// Shows the KeyCode of every key stroke, for trying a terminal's keys (and what a paste typed,
// where a click was); "q" ends it.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/console_layer.h"
#include "platform/curses/curses_terminal.h"
#include "platform/program_exit.h"
#include "program/program.h"

namespace {

void writeRow(bw::Console& console, int row, const std::string& text) {
    console.moveCursor(1, row);
    std::string line = text.substr(0, bw::screenColumns);
    line.resize(bw::screenColumns - (row == bw::screenRows ? 1 : 0), ' ');
    console.write(line);
}

} // namespace

int main() {
    bw::Os os;
    bw::CursesTerminal terminal;
    auto program = std::make_unique<bw::Program>(os, terminal);
    bw::Console& console = program->console;
    int code = 0;
    try {
        terminal.start();
        console.attr = 7;
        console.clearWindow();
        writeRow(console, 1, "keytest ready");
        // A few code page 437 glyphs, to see that they come out as such.
        writeRow(console, 6, "\x01\xCD\xBA\xCB\xCA\x10\x11\x18\x19\x1B\x7F\xFE");
        std::string recent;
        for (int count = 1;; ++count) {
            bw::KeyCode key = bw::readKeyCode(program->console);
            recent = std::to_string(key) + " " + recent;
            writeRow(console, 2, "last: " + std::to_string(key));
            writeRow(console, 3, "count: " + std::to_string(count));
            writeRow(console, 4, recent);
            // What a paste typed and where a mouse report was.
            const bw::Stroke& input = console.lastInput();
            if (key == bw::key::paste)
                writeRow(console, 7,
                         "paste: " + std::string(input.bytes.begin(), input.bytes.end()));
            if (key == bw::key::mouse)
                writeRow(console, 7,
                         "mouse: " + std::to_string(static_cast<int>(input.mouse.action)) + " at " +
                             std::to_string(input.mouse.column) + "," +
                             std::to_string(input.mouse.row));
            console.moveCursor(1, 5); // the cursor off the rows above
            if (key == 'q') break;
        }
    } catch (const bw::ProgramExit& e) {
        code = e.code;
    }
    terminal.shutdown();
    if (code == 0) std::puts("keytest done");
    return code;
}
