#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/byte_view.h"
#include "platform/program_exit.h"

namespace bw {

// Why an operating system service failed: nothing (it did not), an errno value, a DOS error
// code, or a file that is there but is not a regular file.
class OsError {
  public:
    enum class Kind : uint8_t { none, errnoValue, dosCode, notRegularFile };

    constexpr OsError() = default;
    static constexpr OsError ofErrno(int err) {
        return err == 0 ? OsError() : OsError(Kind::errnoValue, err);
    }
    static constexpr OsError ofDos(int code) {
        return code == 0 ? OsError() : OsError(Kind::dosCode, code);
    }
    static constexpr OsError notRegular() { return OsError(Kind::notRegularFile, 0); }

    constexpr explicit operator bool() const { return kind_ != Kind::none; }
    constexpr Kind kind() const { return kind_; }
    // The errno value held, 0 for every other kind.
    constexpr int errnoValue() const { return kind_ == Kind::errnoValue ? code_ : 0; }
    constexpr bool is(int err) const { return errnoValue() == err && err != 0; }
    // The DOS code of the runtime error report, converted when errno is held.
    int dosCode() const;
    // The reason in a few words, as the user reads it.
    std::string text() const;
    constexpr bool operator==(const OsError&) const = default;

  private:
    constexpr OsError(Kind kind, int code) : kind_(kind), code_(code) {}
    Kind kind_ = Kind::none;
    int code_ = 0;
};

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

    bool ok() const { return !error_; }
    // Why the open or the read failed; a pipe, device or directory is not a regular file.
    OsError error() const { return error_; }
    ByteView view() const { return ByteView(bytes(), map_ ? this : nullptr); }
    std::span<const uint8_t> bytes() const;

  private:
    friend class Os;
    void releaseBefore(std::size_t pos) const override;
    OsError error_;
    std::vector<uint8_t> buffer_;
    const uint8_t* map_ = nullptr;
    std::size_t mapLength_ = 0;
    mutable std::size_t released_ = 0; // pages of the mapping before this were let go
};

struct RunResult {
    OsError error; // none when the program started
    int exitStatus = 0;
    int signal = 0; // the signal that ended it, 0 when it exited
};

struct WriteResult {
    enum Step { done, create, write, close };
    Step failedAt = done;
    OsError error;
};

// What makes a file the same file: a file replaced, rewritten or touched compares unequal.
struct FileIdentity {
    uint64_t device = 0, inode = 0;
    int64_t size = 0, mtimeSeconds = 0, mtimeNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

// An exclusive lock on the current directory, given up when this goes.
class DirectoryLock {
  public:
    DirectoryLock() = default;
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    ~DirectoryLock();
    bool held() const { return fd_ >= 0; }

  private:
    friend class Os;
    int fd_ = -1;
};

enum class LockAttempt { held, busy, unavailable };

// The operating system's services. Each is virtual so that a test can make one fail.
class Os {
  public:
    virtual ~Os() = default;

    virtual std::string programPath();
    virtual std::string currentDirectory();
    // Regular files of the current directory (a link to one counts), no hidden names, in byte
    // order of their names. An unreadable directory lists nothing.
    virtual std::vector<DirHit> listDirectory();
    // The whole of a regular file (EISDIR for a directory, not regular for any other kind).
    virtual OsError readRegularFile(const std::string& path, std::string& out);
    virtual std::unique_ptr<ModuleFile> openModule(const std::string& realName);
    // Only the first `limit` bytes of a module (all of it when shorter): a look at a header
    // of a large module costs a short read instead of a mapping.
    virtual std::unique_ptr<ModuleFile> openModuleHead(const std::string& realName,
                                                       std::size_t limit);
    // Creates a file of the current directory that does not exist yet: nothing that is there
    // (a link, a pipe, a device) is ever opened or written through.
    virtual WriteResult writeNewFile(const std::string& name, std::string_view bytes);
    // Renames without replacing: EEXIST when `to` is taken.
    virtual OsError renameNew(const std::string& from, const std::string& to);
    virtual OsError deleteFile(const std::string& name);
    virtual bool fileExists(const std::string& name);
    // The identity of the file a name leads to, none when there is none.
    virtual std::optional<FileIdentity> fileIdentity(const std::string& name);
    // An exclusive flock on the current directory, never waiting for it.
    virtual LockAttempt tryLockDirectory(DirectoryLock& lock);
    virtual void pause(int milliseconds);
    virtual std::string getEnv(const std::string& name);
    // None for an executable regular file, dos::accessDenied for one that may not be run,
    // dos::fileNotFound when there is none.
    virtual OsError programAccess(const std::string& path);
    // Runs a program from an argument vector and waits for it; never through a shell.
    virtual RunResult runProgram(const std::string& path, const std::vector<std::string>& args);

    // The program's own state files, by absolute path.
    // Makes the directory and any missing parents, new ones with mode 0700.
    virtual OsError makeStateDirectory(const std::string& path);
    // A regular file of at most `limit` bytes, never through a symbolic link (ELOOP), never
    // waiting on a pipe or device (not regular); EFBIG when it is larger.
    virtual OsError readStateFile(const std::string& path, std::size_t limit, std::string& out);
    // Replaces the file so that a stop at any moment leaves the old or the new one: a
    // temporary file beside it, written, flushed to disk, renamed over it; mode 0600.
    virtual OsError replaceStateFile(const std::string& path, std::string_view bytes);
    virtual OsError removeStateFile(const std::string& path); // ENOENT when there was none
    // The names of every entry of a directory, of any kind; false when it cannot be read.
    virtual bool entryNames(const std::string& directory, std::vector<std::string>& names);

  private:
    // All of `bytes` to `fd`: 0, or the errno of the failed write (ENOSPC when none went).
    static int writeAll(int fd, std::string_view bytes);
    std::unique_ptr<ModuleFile> loadModule(const std::string& realName, std::size_t limit);
};

} // namespace bw
