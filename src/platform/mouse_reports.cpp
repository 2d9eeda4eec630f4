#include "platform/mouse_reports.h"

#include <charconv>

namespace bw {

namespace {

std::optional<MouseReport> action(int button, int column, int row) {
    if (column < 1 || row < 1) return std::nullopt;
    switch (button) {
    case 0:
        return MouseReport{MouseReport::Action::click, column, row};
    case 64:
        return MouseReport{MouseReport::Action::wheelUp, column, row};
    case 65:
        return MouseReport{MouseReport::Action::wheelDown, column, row};
    default:
        return std::nullopt; // other buttons, releases, drags, modifiers
    }
}

// xterm's SGR form: CSI < button ; column ; row, M for a press, m for a release.
std::optional<MouseReport> sgrMouse(std::string_view s) {
    if (s.back() != 'M') return std::nullopt;
    s = s.substr(3, s.size() - 4);
    int values[3] = {};
    for (int& v : values) {
        auto [next, error] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (error != std::errc{}) return std::nullopt;
        s.remove_prefix(static_cast<std::size_t>(next - s.data()));
        if (&v != &values[2]) {
            if (s.empty() || s.front() != ';') return std::nullopt;
            s.remove_prefix(1);
        }
    }
    if (!s.empty()) return std::nullopt;
    return action(values[0], values[1], values[2]);
}

// The X10 form: CSI M and three bytes, each its value plus 32.
std::optional<MouseReport> x10Mouse(std::string_view s) {
    auto at = [&](std::size_t i) { return static_cast<int>(static_cast<uint8_t>(s[i])) - 32; };
    return action(at(3), at(4), at(5));
}

} // namespace

std::optional<MouseReport> mouseReportOf(std::string_view sequence) {
    if (sequence.starts_with("\033[<")) return sgrMouse(sequence);
    if (sequence.size() == 6 && sequence.starts_with("\033[M")) return x10Mouse(sequence);
    return std::nullopt;
}

} // namespace bw
