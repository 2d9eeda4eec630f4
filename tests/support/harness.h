#pragma once

#include <map>
#include <memory>
#include <string>

#include "program/program.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace bw::test {

// An Os whose program lives in a directory of the test's choosing and whose environment a
// test can set; everything else is the real system.
class TestOs : public Os {
  public:
    std::string programPath() override { return exePath; }
    std::string getEnv(const std::string& name) override {
        auto it = env.find(name);
        if (it != env.end()) return it->second;
        return inheritEnv ? Os::getEnv(name) : std::string();
    }

    // A new file (FILE_ID.DIZ) that cannot be created: the DOS error to fail with, 0 for none.
    WriteResult writeNewFile(const std::string& name, std::string_view bytes) override {
        if (failNewFilesWith != 0) return {WriteResult::create, OsError::ofDos(failNewFilesWith)};
        return Os::writeNewFile(name, bytes);
    }

    std::string exePath;
    std::map<std::string, std::string> env;
    bool inheritEnv = true;
    int failNewFilesWith = 0;
};

// A fresh program over a scripted terminal, working in a temporary directory of modules,
// with its settings file kept in a separate directory.
struct Harness {
    Harness();
    ~Harness();

    // Writes BLURBWRT.CFG beside the program.
    void writeSettings(std::string_view text);
    // The default settings with another archiver line.
    void writeDefaultSettings(std::string_view archiver = "zip", std::string_view options = "-q");

    TempDir modules;
    std::filesystem::path configDir;
    TestOs os;
    ScriptedTerminal terminal;
    std::unique_ptr<Program> program;
    Program& p() { return *program; }
};

// Text of screen cells from column `from` to `to` of a row, as raw code page 437 bytes.
std::string rowText(const Screen& screen, int row, int from = 1, int to = screenColumns);

} // namespace bw::test
