/*
 * Keeps small state files private to one user and intact across crashes, working directly on POSIX
 * descriptors. A caller claims the directory, takes the lock, then reads, replaces, removes or
 * sets aside files by path; the lock must span a whole replace. Opens refuse a symbolic link as
 * the last path component and do not block on pipes, and checks are made on the opened descriptor
 * rather than the name. Changes to names are followed by a flush of the parent directory, whose
 * failure is not reported.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/joined_path.h"
#include "platform/os.h"

namespace bw {

namespace {

// "/a/b" gives "/a", "/a" gives "/", and a bare "b" gives ".", so the result can always be opened
// as a directory.
std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename itself is only durable once the directory that holds it is flushed.
void syncDirectory(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

} // namespace

OsError Os::claimStateDirectory(const std::string& path, bool create) {
    // Makes each prefix in turn, parents first: "/a/b" gives "/a" at 2 and "/a/b" at 4. Starting
    // at 1 skips the leading slash.
    for (std::size_t at = 1; create && at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return OsError::ofErrno(errno);
    }
    // Looked at through the opened directory, so that nothing can be swapped in between.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ELOOP ? OsError::notYours() : OsError::ofErrno(errno);
    struct stat st;
    OsError err;
    // Ownership is settled before the mode is touched. The mask keeps only the owner's bits, so
    // 0755 becomes 0700 and 0550 becomes 0500.
    if (fstat(fd, &st) != 0)
        err = OsError::ofErrno(errno);
    else if (!S_ISDIR(st.st_mode))
        err = OsError::ofErrno(ENOTDIR);
    else if (st.st_uid != geteuid())
        err = OsError::notYours();
    else if ((st.st_mode & 077) != 0 && fchmod(fd, st.st_mode & 0700) != 0)
        err = OsError::ofErrno(errno);
    close(fd);
    return err;
}

OsError Os::lockStateFile(const std::string& path, FileLock& lock, int waitMs) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return OsError::ofErrno(errno);
    // Another Blurbwright holds it only while it reads and writes one small file.
    for (int tries = 0;; ++tries) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        int err = errno;
        // With waitMs 30 there are four tries and three pauses of 10 ms; with 0 there is a single
        // try. The errno is saved first because close may change it.
        if ((err != EWOULDBLOCK && err != EINTR) || tries * 10 >= waitMs) {
            close(fd);
            return OsError::ofErrno(err);
        }
        pause(10);
    }
    // The descriptor now belongs to the lock, which must not already hold one: the old value is
    // overwritten without being closed.
    lock.fd_ = fd;
    return {};
}

OsError Os::setStateFileAside(const std::string& path, std::string& aside) {
    for (int n = 1; n <= 9999; ++n) {
        aside = path + ".damaged-" + std::to_string(n);
        // The check and the rename are one step, so a name taken meanwhile gives EEXIST and the
        // next number is tried.
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) continue;
            return OsError::ofErrno(errno);
        }
        int fd = open(aside.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        // A symbolic link is itself renamed, and O_NOFOLLOW fails on it here, so its target's mode
        // stays as it was.
        if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) fchmod(fd, 0600);
        if (fd >= 0) close(fd);
        syncDirectory(parentOf(path));
        return {};
    }
    return OsError::ofErrno(EEXIST);
}

OsError Os::readStateFile(const std::string& path, std::size_t limit, std::string& out) {
    out.clear();
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return OsError::ofErrno(errno);
    struct stat st;
    OsError err;
    if (fstat(fd, &st) != 0)
        err = OsError::ofErrno(errno);
    else if (!S_ISREG(st.st_mode))
        err = OsError::notRegular();
    else if (static_cast<uint64_t>(st.st_size) > limit)
        err = OsError::ofErrno(EFBIG);
    else
        out.reserve(static_cast<std::size_t>(st.st_size) + 1);
    // The file may grow while it is read: never more than the limit and one byte.
    char buf[65536];
    while (!err) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = OsError::ofErrno(errno);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > limit) err = OsError::ofErrno(EFBIG);
    }
    close(fd);
    // A failure part way leaves an empty string, never a truncated file.
    if (err) out.clear();
    return err;
}

OsError Os::replaceStateFile(const std::string& path, std::string_view bytes) {
    const std::string dir = parentOf(path), stem = fileNameOf(path) + ".new-";
    std::vector<std::string> names;
    // The names are collected before any is unlinked. Without the caller's lock this could delete
    // a temporary file another save is still writing.
    if (entryNames(dir, names))
        for (const std::string& name : names)
            if (name.starts_with(stem)) unlink(joinedPath(dir, name).c_str());
    std::string temp = path + ".new-XXXXXX";
    // mkostemp writes the chosen name over the X's in temp, which the later steps use.
    int fd = mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) return OsError::ofErrno(errno);
    // The first error is kept and skips the later steps, except the close. Until the rename
    // succeeds, the old file is untouched.
    OsError err = OsError::ofErrno(writeAll(fd, bytes));
    if (!err) err = flushFile(fd, temp);
    if (close(fd) != 0 && !err) err = OsError::ofErrno(errno);
    if (!err) err = replaceFile(temp, path);
    if (err) {
        unlink(temp.c_str());
        return err;
    }
    syncDirectory(dir);
    return {};
}

bool Os::entryNames(const std::string& directory, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = opendir(directory.c_str());
    if (!dir) return false;
    // readdir returns null both at the end and on an error; only errno tells them apart. It is
    // read before closedir can change it.
    errno = 0;
    while (dirent* e = readdir(dir)) names.emplace_back(e->d_name);
    bool complete = errno == 0;
    closedir(dir);
    return complete;
}

OsError Os::flushFile(int fd, const std::string&) {
    return OsError::ofErrno(fsync(fd) == 0 ? 0 : errno);
}

OsError Os::removeStateFile(const std::string& path) {
    if (unlink(path.c_str()) != 0) return OsError::ofErrno(errno);
    syncDirectory(parentOf(path));
    return {};
}

} // namespace bw
