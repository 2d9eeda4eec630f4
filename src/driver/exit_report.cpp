#include "driver/exit_report.h"

namespace bw {

namespace {

// VGA colour numbers in the order of the ANSI ones.
constexpr int ansiOfVga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

} // namespace

void printExitLines(const ProgramExit& exit, std::FILE* out, bool colour) {
    for (const auto& line : exit.lines) {
        if (colour && !line.text.empty()) {
            int fg = line.attr & 15;
            int code = (fg >= 8 ? 90 : 30) + ansiOfVga[fg & 7];
            std::fprintf(out, "\033[%dm", code);
            std::fwrite(line.text.data(), 1, line.text.size(), out);
            std::fputs("\033[0m\n", out);
        } else {
            std::fwrite(line.text.data(), 1, line.text.size(), out);
            std::fputc('\n', out);
        }
    }
    std::fflush(out);
}

} // namespace bw
