#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/file_handle.h"
#include "platform/module_file.h"
#include "platform/os_error.h"
#include "platform/program_exit.h"

namespace bw {

// One regular file of a directory listing.
struct DirHit {
    std::string realName;
    int64_t size = 0; // unknownSize when the listing took the file's kind from its entry alone
    std::time_t mtime = 0;
};

constexpr int64_t unknownSize = -1;

// One subdirectory of a directory listing, or a link that leads to one.
struct DirFolder {
    std::string realName;
    std::time_t mtime = 0;
    bool link = false;
};

// Whether a listing looks at the status of each file, or lets the entry's kind say that it is
// a regular file where the system tells it (size and time then unknown, for the reader to take
// from the open file). Links and entries of no told kind are looked at either way.
enum class FileStatus { looked, fromEntry };

// The regular files and the subdirectories of a directory, each in byte order of the names.
struct DirectoryListing {
    std::vector<DirHit> files;
    std::vector<std::string> directories; // no links to directories, no hidden names
    // With FileStatus::looked: the subdirectories with their times, and the links that lead to
    // directories (flagged), in the order met.
    std::vector<DirFolder> folders;
};

struct RunResult {
    OsError error; // none when the program started
    int exitStatus = 0;
    int signal = 0; // the signal that ended it, 0 when it exited
};

struct [[nodiscard]] WriteResult {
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
// The identity of a file by its status.
FileIdentity identityOf(const struct stat& st);

// An exclusive flock on an open file (the current directory, a lock file), given up when this
// goes.
class FileLock {
  public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();
    bool held() const { return fd_ >= 0; }

  private:
    friend class Os;
    int fd_ = -1;
};

enum class LockAttempt { held, busy, unavailable };

// The file a name leads to through any symbolic links, and how many names it has.
struct FilePlace {
    std::string path; // the name itself when it is no link
    bool throughLink = false;
    uint64_t links = 1;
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
    // The subdirectories of the current directory and the links that lead to directories,
    // no hidden names, in byte order; why not for a directory that cannot be read. Right after
    // listDirectory(), the folders that its pass over the directory met.
    virtual OsError listFolders(std::vector<DirFolder>& folders);
    // Makes `path` the current directory; why not (ENOTDIR, EACCES, ENOENT, ...).
    virtual OsError changeDirectory(const std::string& path);
    // True when the current directory was removed (or cannot be looked at any more).
    virtual bool currentDirectoryRemoved();
    // The same of the directory at `path` from the current one ("" for the current one),
    // and the subdirectories beside them; fails for a directory that cannot be read.
    virtual OsError readDirectory(const std::string& path, DirectoryListing& listing,
                                  FileStatus status = FileStatus::looked);
    // The whole of a regular file (EISDIR for a directory, not regular for any other kind).
    virtual OsError readRegularFile(const std::string& path, std::string& out);
    // A descriptor of a regular file opened for reading (`fd`, the caller closes it), or why
    // not (not regular for a pipe, device or directory).
    virtual OsError openRegularFile(const std::string& name, int& fd);
    // The same, the descriptor held by `file`.
    OsError openRegularFile(const std::string& name, FileHandle& file) {
        int fd = -1;
        OsError err = openRegularFile(name, fd);
        file.reset(fd);
        return err;
    }
    // A copy of a regular file under a new name (nothing there is written through), with the
    // original's permissions and, where the system lets it, its owner and group; after a
    // failure no part of the copy is left.
    virtual OsError copyToNewFile(const std::string& from, const std::string& to);
    // Gives the regular file `to` (never through a link) the permissions of `from` and, where
    // this user may give them, its owner and group (else the group alone, else neither).
    virtual OsError keepAttributes(const std::string& from, const std::string& to);
    // Renames `from` over `to` in one step; a test can watch it as a step of a replace.
    virtual OsError replaceFile(const std::string& from, const std::string& to);
    virtual std::unique_ptr<ModuleFile> openModule(const std::string& realName);
    // Only the first `limit` bytes of a module (all of it when shorter).
    virtual std::unique_ptr<ModuleFile> openModuleHead(const std::string& realName,
                                                       std::size_t limit);
    // Creates a file of the current directory that does not exist yet: nothing that is there
    // (a link, a pipe, a device) is ever opened or written through.
    virtual WriteResult writeNewFile(const std::string& name, std::string_view bytes);
    // Renames without replacing: EEXIST when `to` is taken.
    virtual OsError renameNew(const std::string& from, const std::string& to);
    virtual OsError deleteFile(const std::string& name);
    virtual bool fileExists(const std::string& name);
    // The size of the regular file a name leads to; why there is none: not a regular file,
    // or the errno of its status.
    virtual OsError regularFileSize(const std::string& name, int64_t& size);
    // The identity of the file a name leads to, none when there is none.
    virtual std::optional<FileIdentity> fileIdentity(const std::string& name);
    // An exclusive flock on the current directory, never waiting for it.
    virtual LockAttempt tryLockDirectory(FileLock& lock);
    // The same on the directory at `path`.
    virtual LockAttempt tryLockDirectoryAt(const std::string& path, FileLock& lock);
    // Where a name leads: the file's path past its links, and its count of hard links.
    virtual OsError placeOf(const std::string& name, FilePlace& place);
    virtual void pause(int milliseconds);
    virtual std::string getEnv(const std::string& name);
    // None for an executable regular file, dos::accessDenied for one that may not be run,
    // dos::fileNotFound when there is none.
    virtual OsError programAccess(const std::string& path);
    // Runs a program from an argument vector and waits for it; never through a shell. After a
    // stop signal it is given 5 s to end, then sent SIGTERM (and SIGKILL 2 s later).
    virtual RunResult runProgram(const std::string& path, const std::vector<std::string>& args);

    // The program's own state files, by absolute path.
    // Makes sure the state directory is the user's alone: made with any missing parents (new
    // ones with mode 0700) when `create`, else ENOENT when missing; group and other
    // permissions taken away; not yours for a symbolic link or another user's directory.
    virtual OsError claimStateDirectory(const std::string& path, bool create);
    // An exclusive flock on a lock file (made when missing), waiting at most `waitMs`;
    // EWOULDBLOCK when another holds it still.
    virtual OsError lockStateFile(const std::string& path, FileLock& lock, int waitMs);
    // Renames a state file (of any kind) to the first free PATH.damaged-N, mode 0600 for a
    // regular file, never replacing anything; `aside` gets the new path.
    virtual OsError setStateFileAside(const std::string& path, std::string& aside);
    // A regular file of at most `limit` bytes, never through a symbolic link (ELOOP), never
    // waiting on a pipe or device (not regular); EFBIG when it is larger.
    virtual OsError readStateFile(const std::string& path, std::size_t limit, std::string& out);
    // Replaces the file so that a stop at any moment leaves the old or the new one: a
    // temporary file beside it, written, flushed to disk, renamed over it; mode 0600. The
    // caller holds the lock of the saves: a temporary file of that path left by a run that
    // was killed is removed first.
    virtual OsError replaceStateFile(const std::string& path, std::string_view bytes);
    virtual OsError removeStateFile(const std::string& path); // ENOENT when there was none
    // The names of every entry of a directory, of any kind; false when it cannot be read.
    virtual bool entryNames(const std::string& directory, std::vector<std::string>& names);
    // The flush of a replace, whose place before the rename matters, so a test can watch it.
    virtual OsError flushFile(int fd, const std::string& path); // fsync

  private:
    // The folders the last listDirectory() met, until the next listing or change of directory.
    std::vector<DirFolder> listedFolders_;
    bool foldersListed_ = false;
    // All of `bytes` to `fd`: 0, or the errno of the failed write (ENOSPC when none went).
    static int writeAll(int fd, std::string_view bytes);
};

} // namespace bw
