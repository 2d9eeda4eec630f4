#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os.h"

namespace bw {

OsError Os::openRegularFile(const std::string& name, int& fd) {
    // O_NONBLOCK: a pipe put in place of the file must not hang the program.
    fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return OsError::ofErrno(errno);
    struct stat st;
    // Once the file is known to be regular, F_SETFL with 0 takes O_NONBLOCK off again, so the
    // caller gets an ordinary blocking descriptor.
    OsError err = fstat(fd, &st) != 0          ? OsError::ofErrno(errno)
                  : !S_ISREG(st.st_mode)       ? OsError::notRegular()
                  : fcntl(fd, F_SETFL, 0) != 0 ? OsError::ofErrno(errno)
                                               : OsError();
    if (err) {
        close(fd);
        fd = -1;
    }
    return err;
}

OsError Os::copyToNewFile(const std::string& from, const std::string& to) {
    int in = -1;
    if (OsError err = openRegularFile(from, in)) return err;
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        OsError err = OsError::ofErrno(errno);
        close(in);
        return err;
    }
    // The copy takes the original's place, so it takes its permissions too, and its owner and
    // group where this user may give them (else the group alone, else neither).
    struct stat st;
    int err = fstat(in, &st) != 0 ? errno : fchmod(out, st.st_mode & 0777) != 0 ? errno : 0;
    if (err == 0 && fchown(out, st.st_uid, st.st_gid) != 0 &&
        fchown(out, static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Neither may be given: the copy stays this user's.
    }

    char buf[64 * 1024];
    while (err == 0) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            break;
        }
        if (n == 0) break;
        err = writeAll(out, std::string_view(buf, static_cast<std::size_t>(n)));
    }
    close(in);
    if (close(out) != 0 && err == 0) err = errno;
    if (err != 0) unlink(to.c_str());
    return OsError::ofErrno(err);
}

OsError Os::keepAttributes(const std::string& from, const std::string& to) {
    struct stat st;
    if (stat(from.c_str(), &st) != 0) return OsError::ofErrno(errno);
    FileHandle file(open(to.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) return OsError::ofErrno(errno);
    struct stat mine;
    if (fstat(file.get(), &mine) != 0) return OsError::ofErrno(errno);
    if (!S_ISREG(mine.st_mode)) return OsError::notRegular();
    if (fchown(file.get(), st.st_uid, st.st_gid) != 0 &&
        fchown(file.get(), static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Neither may be given: the file stays this user's.
    }
    // After the owner: a change of owner takes the set-id bits away.
    if (fchmod(file.get(), st.st_mode & 0777) != 0) return OsError::ofErrno(errno);
    return {};
}

OsError Os::placeOf(const std::string& name, FilePlace& place) {
    struct stat st;
    if (lstat(name.c_str(), &st) != 0) return OsError::ofErrno(errno);
    place.throughLink = S_ISLNK(st.st_mode);
    place.path = name;
    if (place.throughLink) {
        char* resolved = realpath(name.c_str(), nullptr);
        if (!resolved) return OsError::ofErrno(errno);
        place.path = resolved;
        std::free(resolved);
        if (stat(place.path.c_str(), &st) != 0) return OsError::ofErrno(errno);
    }
    if (!S_ISREG(st.st_mode)) return OsError::notRegular();
    place.links = static_cast<uint64_t>(st.st_nlink);
    return {};
}

OsError Os::replaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? OsError() : OsError::ofErrno(errno);
}

} // namespace bw
