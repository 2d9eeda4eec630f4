/*
 * Writes each line by its length with a newline after it, then flushes once.
 */
#include "driver/exit_report.h"

#include "platform/terminal_colours.h"

namespace bw {

void printExitLines(const ProgramExit& exit, std::FILE* out, bool colour) {
    for (const auto& line : exit.lines) {
        if (colour && !line.text.empty()) {
            // Only the low four bits, the foreground, are passed on: 0x1E gives 14.
            std::string text = colouredLine(line.text, line.attr & 15);
            std::fwrite(text.data(), 1, text.size(), out);
        } else {
            std::fwrite(line.text.data(), 1, line.text.size(), out);
        }
        std::fputc('\n', out);
    }
    std::fflush(out);
}

} // namespace bw
