/*
 * Wraps the Linux calls for files, directories, locks and child processes, and turns their
 * failures into OsError values that give a DOS code or a text on demand. One pass over a directory
 * sorts its entries into files, directories and folders. The folders that listDirectory meets are
 * kept for the next listFolders, and a change of directory in between discards them. Files are
 * opened first and then checked through their descriptor. A child program is spawned and then
 * polled, so that stop and suspend signals are still acted on while it runs.
 */
#include "platform/os.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utility>

#include "platform/program_exit.h"
#include "platform/stop_signal.h"

extern char** environ;

namespace bw {

namespace {

// Several errno values share one DOS code: a read-only file system (EROFS) and a directory opened
// for writing (EISDIR) both become accessDenied. A value not listed, such as EIO, counts as a read
// error.
int dosCodeOfErrno(int err) {
    switch (err) {
    case ENOENT:
        return dos::fileNotFound;
    case ENOTDIR:
        return dos::pathNotFound;
    case EMFILE:
    case ENFILE:
        return dos::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR:
        return dos::accessDenied;
    case ENOMEM:
        return dos::notEnoughMemory;
    case ENOEXEC:
        return dos::badFormat;
    case EEXIST:
        return dos::alreadyExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return dos::writeError;
    default:
        return dos::readError;
    }
}

} // namespace

int OsError::dosCode() const {
    switch (kind_) {
    case Kind::none:
        return 0;
    case Kind::errnoValue:
        return dosCodeOfErrno(code_);
    case Kind::dosCode:
        return code_;
    case Kind::notRegularFile:
    case Kind::notYours:
        break;
    }
    // Reached by the two kinds that carry no code of their own, a file that is not regular and one
    // that is not yours.
    return dos::accessDenied;
}

std::string OsError::text() const {
    switch (kind_) {
    case Kind::none:
        return "";
    case Kind::errnoValue:
        return std::strerror(code_);
    case Kind::dosCode:
        return "DOS error " + std::to_string(code_);
    case Kind::notRegularFile:
        break;
    case Kind::notYours:
        return "not yours";
    }
    return "not a regular file";
}

std::string Os::programPath() {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the count it returns. The
    // result is empty when the link cannot be read.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, n) : std::string();
}

std::string Os::currentDirectory() {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf)) return buf;
    // getcwd fails when the directory was removed or its path does not fit the buffer. PWD is then
    // only what the environment says, and "." the last resort.
    const char* pwd = std::getenv("PWD");
    return pwd ? pwd : ".";
}

namespace {

// The first eight bytes of a name as a number that orders as they do.
uint64_t namePrefix(std::string_view name) {
    // The first byte ends up highest, so comparing numbers compares names: "AB" gives
    // 0x4142000000000000 and sorts before "ABC", 0x4142430000000000. The cast to unsigned char
    // keeps bytes from 128 up after the ASCII ones.
    uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i)
        key = key << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return key;
}

// Byte order of the names, most of it told by their first eight bytes; each hit moves once.
void sortByName(std::vector<DirHit>& hits) {
    // The sort shuffles these small pairs of prefix and index instead of the hits themselves. The
    // full names are compared only where the prefixes are equal.
    std::vector<std::pair<uint64_t, uint32_t>> keys(hits.size());
    for (uint32_t i = 0; i < keys.size(); ++i) keys[i] = {namePrefix(hits[i].realName), i};
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return hits[a.second].realName < hits[b.second].realName;
    });
    // Moving starts only once the sort is done, since its comparison still reads the names in
    // hits. Each index occurs once, so no hit is taken twice.
    std::vector<DirHit> sorted;
    sorted.reserve(hits.size());
    for (const auto& key : keys) sorted.push_back(std::move(hits[key.second]));
    hits = std::move(sorted);
}

} // namespace

std::vector<DirHit> Os::listDirectory() {
    DirectoryListing listing;
    // True only if the directory could be read. After a failure the flag stays false, and
    // listFolders reads the directory itself and reports the error.
    foldersListed_ = !readDirectory("", listing);
    listedFolders_ = std::move(listing.folders);
    return std::move(listing.files);
}

namespace {

// A directory opened to read its entries; dirfd gives its descriptor for fstatat.
OsError openEntries(const char* path, int flags, DIR*& dir) {
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    if (fd < 0) return OsError::ofErrno(errno);
    dir = fdopendir(fd);
    if (dir) return OsError();
    // errno is saved before close, which may overwrite it. On success the descriptor belongs to
    // dir and closedir closes it.
    OsError err = OsError::ofErrno(errno);
    close(fd);
    return err;
}

// The subdirectories of the current directory and the links that lead to directories.
OsError readFolders(std::vector<DirFolder>& folders) {
    DIR* dir = nullptr;
    if (OsError err = openEntries(".", 0, dir)) return err;
    const int fd = dirfd(dir);
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const unsigned char type = e->d_type;
        // DT_UNKNOWN comes from file systems that do not tell the type in the entry, so only a
        // stat can decide.
        if (type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN) continue;
        struct stat st;
        // A link counts for what it leads to: a directory's link is listed as a folder.
        if (fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISDIR(st.st_mode)) continue;
        bool link = type == DT_LNK;
        if (type == DT_UNKNOWN) {
            // The stat above followed any link, so a second one that does not follow tells a link
            // from a real directory.
            struct stat own;
            link = fstatat(fd, e->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
        }
        folders.push_back({e->d_name, st.st_mtime, link});
    }
    closedir(dir);
    return OsError();
}

} // namespace

OsError Os::listFolders(std::vector<DirFolder>& folders) {
    // The kept folders serve one call only: the exchange clears the flag, so a second call reads
    // the directory afresh.
    folders.clear();
    // The listing's own pass met them: a directory of many files is read once.
    if (std::exchange(foldersListed_, false))
        folders = std::move(listedFolders_);
    else if (OsError err = readFolders(folders))
        return err;
    // Both sources deliver the folders in the order the directory returned them, so the sort is
    // needed either way.
    std::sort(folders.begin(), folders.end(),
              [](const DirFolder& a, const DirFolder& b) { return a.realName < b.realName; });
    return OsError();
}

OsError Os::changeDirectory(const std::string& path) {
    // Cleared even if chdir then fails, which costs no more than another read of the directory.
    foldersListed_ = false;
    if (chdir(path.c_str()) != 0) return OsError::ofErrno(errno);
    return OsError();
}

bool Os::currentDirectoryRemoved() {
    struct stat st;
    // A removed directory can still be the current one and answer stat; a link count of zero gives
    // it away.
    return stat(".", &st) != 0 || st.st_nlink == 0;
}

OsError Os::readDirectory(const std::string& path, DirectoryListing& listing, FileStatus status) {
    listing = DirectoryListing{};
    // A link put in place of a directory of a walk is not followed.
    DIR* dir = nullptr;
    if (OsError err = openEntries(path.empty() ? "." : path.c_str(), O_NOFOLLOW, dir)) return err;
    const int fd = dirfd(dir);
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const unsigned char type = e->d_type;
        // Pipes, sockets and devices are dropped here without a stat.
        if (type != DT_REG && type != DT_LNK && type != DT_DIR && type != DT_UNKNOWN) continue;
        struct stat st;
        // A link counts for the file it leads to, never for a directory.
        if (type == DT_DIR || type == DT_UNKNOWN) {
            if (type == DT_UNKNOWN && fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            // For DT_DIR st is not filled yet, so the type has to be tested first.
            if (type == DT_DIR || S_ISDIR(st.st_mode)) {
                listing.directories.emplace_back(e->d_name);
                if (status == FileStatus::looked &&
                    (type == DT_UNKNOWN || fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0))
                    listing.folders.push_back({e->d_name, st.st_mtime, false});
                continue;
            }
        }
        if (type == DT_REG && status == FileStatus::fromEntry) {
            // The entry alone proves a regular file, which saves a stat for each; the price is an
            // unknown size and a time of 0. Links and entries of unknown type still need the stat
            // below.
            listing.files.push_back({e->d_name, unknownSize, 0});
            continue;
        }
        // This stat follows links, so a link that leads nowhere fails here and is left out.
        if (fstatat(fd, e->d_name, &st, 0) != 0) continue;
        if (S_ISDIR(st.st_mode) && status == FileStatus::looked)
            listing.folders.push_back({e->d_name, st.st_mtime, true});
        // Real directories were dealt with above, so a directory found at this point was reached
        // through a link. It may be listed as a folder but never enters listing.directories.
        if (!S_ISREG(st.st_mode)) continue;
        listing.files.push_back({e->d_name, static_cast<int64_t>(st.st_size), st.st_mtime});
    }
    closedir(dir);
    sortByName(listing.files);
    std::sort(listing.directories.begin(), listing.directories.end());
    return OsError();
}

OsError Os::readRegularFile(const std::string& path, std::string& out) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return OsError::ofErrno(errno);
    struct stat st;
    // The check looks at the open descriptor, so the file checked is the file read, whatever
    // happens to the name meanwhile. Opening a directory read-only succeeds, hence the EISDIR made
    // by hand.
    OsError err = fstat(fd, &st) != 0    ? OsError::ofErrno(errno)
                  : S_ISDIR(st.st_mode)  ? OsError::ofErrno(EISDIR)
                  : !S_ISREG(st.st_mode) ? OsError::notRegular()
                                         : OsError();
    if (err) {
        close(fd);
        return err;
    }
    // A failure before this point leaves the caller's string as it was; a read error after it
    // leaves the part read so far.
    out.clear();
    char buf[8192];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = OsError::ofErrno(errno);
            close(fd);
            return err;
        }
        if (n == 0) break;
        out.append(buf, n);
    }
    close(fd);
    return {};
}

std::unique_ptr<ModuleFile> Os::openModule(const std::string& realName) {
    return ModuleFile::open(realName, SIZE_MAX);
}

std::unique_ptr<ModuleFile> Os::openModuleHead(const std::string& realName, std::size_t limit) {
    // The limit caps the size the file reports: a module of 300000 bytes opened with 4096 has a
    // size of 4096.
    return ModuleFile::open(realName, limit);
}

int Os::writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing without an error is reported as a full disk; trying again
        // could loop forever.
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

WriteResult Os::writeNewFile(const std::string& name, std::string_view bytes) {
    // O_EXCL: only a regular file made here and now is written; O_NONBLOCK keeps any open
    // from waiting on a pipe.
    int fd =
        open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return {WriteResult::create, OsError::ofErrno(errno)};
    if (int err = writeAll(fd, bytes); err != 0) {
        // The part already written stays on disk under the new name.
        close(fd);
        // A write refused on a descriptor opened for writing is still a write error.
        return {WriteResult::write,
                err == EBADF ? OsError::ofDos(dos::writeError) : OsError::ofErrno(err)};
    }
    // Some file systems report a failed write only at close, so its result counts as well.
    if (close(fd) != 0) return {WriteResult::close, OsError::ofErrno(errno)};
    return {};
}

OsError Os::renameNew(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // Any other error is final, among them EEXIST for a name already taken.
    if (errno != EINVAL && errno != ENOSYS) return OsError::ofErrno(errno);
    // A file system without the no-replace rename: look first, under the batch's lock.
    struct stat st;
    // lstat does not follow links, so even a link that leads nowhere counts as a name in use.
    if (lstat(to.c_str(), &st) == 0) return OsError::ofErrno(EEXIST);
    // errno means something only after a failure, so success passes an explicit 0.
    return OsError::ofErrno(rename(from.c_str(), to.c_str()) == 0 ? 0 : errno);
}

OsError Os::deleteFile(const std::string& name) {
    return OsError::ofErrno(unlink(name.c_str()) == 0 ? 0 : errno);
}

bool Os::fileExists(const std::string& name) {
    struct stat st;
    // Asks about the name itself: a dangling link exists too.
    return lstat(name.c_str(), &st) == 0;
}

OsError Os::regularFileSize(const std::string& name, int64_t& size) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return OsError::ofErrno(errno);
    if (!S_ISREG(st.st_mode)) return OsError::notRegular();
    size = static_cast<int64_t>(st.st_size);
    return {};
}

FileIdentity identityOf(const struct stat& st) {
    // Device and inode tell which file it is; size and modification time, to the nanosecond, tell
    // whether it has changed since.
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
            static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
            static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

std::optional<FileIdentity> Os::fileIdentity(const std::string& name) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return std::nullopt;
    return identityOf(st);
}

FileLock::~FileLock() {
    // Closing the descriptor is what releases the lock.
    if (fd_ >= 0) close(fd_);
}

LockAttempt Os::tryLockDirectory(FileLock& lock) {
    // The lock belongs to the directory opened now and does not move with a later change of
    // directory.
    return tryLockDirectoryAt(".", lock);
}

LockAttempt Os::tryLockDirectoryAt(const std::string& path, FileLock& lock) {
    // A FileLock holds one directory at a time; one already in use answers held without looking at
    // the path.
    if (lock.fd_ >= 0) return LockAttempt::held;
    // Close-on-exec, so that no archiver keeps the lock alive.
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LockAttempt::unavailable;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lock.fd_ = fd;
        return LockAttempt::held;
    }
    int err = errno;
    close(fd);
    // Only EWOULDBLOCK means that somebody else has the lock. Other errors say that no lock can be
    // had here.
    return err == EWOULDBLOCK ? LockAttempt::busy : LockAttempt::unavailable;
}

void Os::pause(int milliseconds) {
    // A signal cuts the pause short, so that the caller honours it at once.
    timespec t{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

std::string Os::getEnv(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    // A variable that is not set and one that is empty look the same to the caller.
    return v ? v : "";
}

OsError Os::programAccess(const std::string& path) {
    struct stat st;
    // A directory usually has execute permission too and would pass the access check below, so
    // only regular files get that far.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return OsError::ofDos(dos::fileNotFound);
    return OsError::ofDos(access(path.c_str(), X_OK) == 0 ? 0 : dos::accessDenied);
}

namespace {

// A stop signal gives a child this long to end by itself, then it is asked to (SIGTERM), and
// a moment later made to.
constexpr auto childGrace = std::chrono::seconds(5);
// Counted on top of childGrace: SIGTERM goes out 5 s after the stop signal is seen, SIGKILL after
// 7 s.
constexpr auto childTermGrace = std::chrono::seconds(2);

// The child's wait status. The wait looks at it often rather than blocking, so that a stop
// signal that comes at any moment is seen.
int waitWhileNotStopped(pid_t pid) {
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> stopped;
    bool termSent = false, killSent = false;
    for (;;) {
        int status = 0;
        // With WNOHANG the call returns 0 at once while the child is still running.
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return status;
        if (r < 0 && errno != EINTR) return 0;
        if (!stopped && pendingStopSignal() != 0) stopped = Clock::now();
        // Ctrl-Z stops the child, which has the terminal: the program stops with it, so that
        // the shell gets it back, and both go on at fg.
        if (takeSuspendRequest()) raise(SIGSTOP);
        if (stopped) {
            const auto waited = Clock::now() - *stopped;
            if (!termSent && waited >= childGrace) {
                kill(pid, SIGTERM);
                termSent = true;
            }
            if (!killSent && waited >= childGrace + childTermGrace) {
                kill(pid, SIGKILL);
                killSent = true;
            }
        }
        // 20 ms between looks keeps the wait cheap; a signal that is handled ends the sleep early.
        timespec t{0, 20 * 1000000L};
        nanosleep(&t, nullptr);
    }
}

} // namespace

RunResult Os::runProgram(const std::string& path, const std::vector<std::string>& args) {
    // The pointers borrow from path and args, which outlive the spawn. By convention the first
    // argument is the program itself, and a null pointer ends the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // An ignored signal would stay ignored in the new program, so these four are set back to their
    // default action.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // A blocked signal would stay blocked across the exec as well, so the child starts with an
    // empty mask.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    // Without these flags the spawn would disregard both signal sets.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    RunResult result;
    pid_t pid;
    int err = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns its error number directly rather than through errno.
    if (err != 0) {
        result.error = OsError::ofErrno(err);
    } else {
        int status = waitWhileNotStopped(pid);
        if (WIFEXITED(status))
            result.exitStatus = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
    }
    return result;
}

} // namespace bw
