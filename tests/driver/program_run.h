#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/program_copy.h"
#include "support/temp_dir.h"

namespace bw::test {

struct RunResult {
    int status = -1; // the exit status; -1 when ended by a signal
    std::string out, err;
    long peakKilobytes = 0; // the child's peak resident size
};

// The built program copied into a directory of its own, with its own BLURBWRT.CFG beside it
// and a config and state home that hold nothing of the user's, run on a directory of modules
// without a terminal (standard input is /dev/null).
class ProgramRun {
  public:
    void writeSettings(const std::string& text) const { copy_.writeSettings(text); }
    void writeDefaultSettings() const;
    // Standard output goes to `outFile` instead where one is named.
    RunResult run(const std::vector<std::string>& args, const std::string& outFile = "") const;

    const std::filesystem::path& programDir() const { return copy_.dir(); }
    std::filesystem::path stateHome() const { return copy_.stateHome(); }
    TempDir modules;
    // Variables given to the program beside the environment of the test.
    std::map<std::string, std::string> env;

  private:
    ProgramCopy copy_{modules.path()};
};

} // namespace bw::test
