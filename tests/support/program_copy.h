#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bw::test {

// The built program copied into a directory of its own beside a test's directory of modules,
// so that it finds only the settings the test writes beside it, with a config and a state
// home that hold nothing of the user's.
class ProgramCopy {
  public:
    explicit ProgramCopy(const std::filesystem::path& modules);
    ~ProgramCopy();
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    // BLURBWRT.CFG beside the copy; without it the program finds none.
    void writeSettings(std::string_view text) const;
    std::string program() const { return (dir_ / "blurbwright").string(); }
    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path configHome() const { return dir_ / "xdg"; }
    std::filesystem::path stateHome() const { return dir_ / "state"; }
    // XDG_CONFIG_HOME, XDG_CONFIG_DIRS and XDG_STATE_HOME set to the copy's own.
    std::vector<std::string> environment() const;

  private:
    std::filesystem::path dir_;
};

} // namespace bw::test
