#include "settings/settings_reader.h"

#include <cerrno>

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
        // Only a file that is not there sends the search on; one that is there but cannot be
        // read would otherwise let another place's settings act unseen.
        OsError err = p.os.readRegularFile(place, text);
        if (err.is(ENOENT) || err.is(ENOTDIR)) continue;
        if (err) stopWith(p, {"BLURBWRT.CFG cannot be read: " + place + ": " + err.text()});
        std::string reason;
        if (!parseSettings(text, p.settings, &reason))
            stopWith(p, {"Error in BLURBWRT.CFG", place + ": " + reason});
        return;
    }
    stopWith(p, {"BLURBWRT.CFG not found", lookedIn(places)});
}

} // namespace bw
