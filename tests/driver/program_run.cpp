/*
 * Runs the copied program to its end and returns its status, both outputs and peak memory. It
 * writes no settings itself, so a test writes them first.
 */
#include "driver/program_run.h"

#include "support/run_command.h"
#include "support/settings_text.h"

namespace bw::test {

void ProgramRun::writeDefaultSettings() const {
    writeSettings(settingsText());
}

RunResult ProgramRun::run(const std::vector<std::string>& args, const std::string& outFile) const {
    CommandRun command{{copy_.program()}, copy_.environment(), false, outFile};
    // The program's path is already the first element, so the arguments go after it.
    command.args.insert(command.args.end(), args.begin(), args.end());
    for (const auto& [name, value] : env) command.env.push_back(name + "=" + value);
    CommandOutput output = runCommand(command);
    return {output.status, output.output, output.errors, output.peakKilobytes};
}

} // namespace bw::test
