#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace bw::test {

// A fresh directory that is the current directory for the test's lifetime.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file relative to the directory.
    void write(const std::string& name, std::string_view bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Writes a file at `path`, making the folders it lies in first.
void writeFileAt(const std::filesystem::path& path, std::string_view bytes);

} // namespace bw::test
