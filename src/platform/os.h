#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/byte_view.h"

namespace bw {

// One regular file of a directory listing.
struct DirHit {
    std::string realName;
    int64_t size = 0;
    std::time_t mtime = 0;
};

// A module's bytes, opened by its real name; small files are read whole, large ones mapped.
class ModuleFile final : private ByteKeeper {
  public:
    ModuleFile() = default;
    ModuleFile(const ModuleFile&) = delete;
    ModuleFile& operator=(const ModuleFile&) = delete;
    ~ModuleFile();

    bool ok() const { return error_ == 0; }
    int error() const { return error_; } // errno of the failed open or read
    ByteView view() const { return ByteView(bytes(), map_ ? this : nullptr); }
    std::span<const uint8_t> bytes() const;

  private:
    friend class Os;
    void releaseBefore(std::size_t pos) const override;
    int error_ = 0;
    std::vector<uint8_t> buffer_;
    const uint8_t* map_ = nullptr;
    std::size_t mapLength_ = 0;
    mutable std::size_t released_ = 0; // pages of the mapping before this were let go
};

struct RunResult {
    int dosError = 0; // 0 when the program started
    int exitStatus = 0;
    int signal = 0; // the signal that ended it, 0 when it exited
};

struct WriteResult {
    enum Step { done, create, write, close };
    Step failedAt = done;
    int dosError = 0;
};

// The operating system's services. Each is virtual so that a test can make one fail.
class Os {
  public:
    virtual ~Os() = default;

    virtual std::string programPath();
    virtual std::string currentDirectory();
    // Regular files of the current directory (a link to one counts), no hidden names, in byte
    // order of their names. An unreadable directory lists nothing.
    virtual std::vector<DirHit> listDirectory();
    // The whole file, or a DOS error code.
    virtual int readWholeFile(const std::string& path, std::string& out);
    // The whole of a regular file: 0, or the errno of the failure (EISDIR for a directory,
    // notRegularFile for a file of any other kind).
    static constexpr int notRegularFile = -1;
    virtual int readRegularFile(const std::string& path, std::string& out);
    virtual std::unique_ptr<ModuleFile> openModule(const std::string& realName);
    // Only the first `limit` bytes of a module (all of it when shorter): a look at a header
    // of a large module costs a short read instead of a mapping.
    virtual std::unique_ptr<ModuleFile> openModuleHead(const std::string& realName,
                                                       std::size_t limit);
    // Creates or truncates a file in the current directory, never through a symbolic link.
    virtual WriteResult writeNewFile(const std::string& name, std::string_view bytes);
    virtual int deleteFile(const std::string& name); // DOS error code, 0 when deleted
    virtual bool fileExists(const std::string& name);
    virtual std::string getEnv(const std::string& name);
    virtual bool isExecutableFile(const std::string& path);
    // Runs a program from an argument vector and waits for it; never through a shell.
    virtual RunResult runProgram(const std::string& path, const std::vector<std::string>& args);

  private:
    std::unique_ptr<ModuleFile> loadModule(const std::string& realName, std::size_t limit);
};

} // namespace bw
