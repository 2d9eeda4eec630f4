#include "settings/settings_reader.h"

#include "platform/program_exit.h"
#include "settings/settings_parser.h"
#include "settings/settings_places.h"

namespace bw {

namespace {

// The terminal is not taken yet in the first cycle, so the lines go plainly to the shell.
[[noreturn]] void stopWith(Program& p, const std::vector<std::string>& texts) {
    std::vector<ExitLine> lines;
    for (const auto& text : texts) {
        p.console.write(text);
        p.console.endLine();
        lines.push_back({7, text});
    }
    endProgram(0, std::move(lines));
}

std::string lookedIn(const std::vector<std::string>& places) {
    std::string text = "Looked in ";
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (i > 0) text += i + 1 == places.size() ? " and " : ", ";
        text += places[i];
    }
    return text;
}

} // namespace

void readSettings(Program& p) {
    std::vector<std::string> places = settingsPlaces(p.os);
    std::string text;
    for (const auto& place : places) {
        if (p.os.readWholeFile(place, text) != 0) continue;
        if (!parseSettings(text, p.settings)) stopWith(p, {"Error in BLURBWRT.CFG"});
        return;
    }
    stopWith(p, {"BLURBWRT.CFG not found", lookedIn(places)});
}

} // namespace bw
