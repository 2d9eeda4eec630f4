#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os.h"

namespace bw {

namespace {

std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename itself is only durable once the directory that holds it is flushed.
void syncDirectory(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

} // namespace

OsError Os::makeStateDirectory(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return OsError::ofErrno(errno);
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return OsError::ofErrno(errno);
    return OsError::ofErrno(S_ISDIR(st.st_mode) ? 0 : ENOTDIR);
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
    if (err) out.clear();
    return err;
}

OsError Os::replaceStateFile(const std::string& path, std::string_view bytes) {
    std::string temp = path + ".new-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) return OsError::ofErrno(errno);
    int err = writeAll(fd, bytes);
    if (err == 0 && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        unlink(temp.c_str());
        return OsError::ofErrno(err);
    }
    syncDirectory(parentOf(path));
    return {};
}

bool Os::entryNames(const std::string& directory, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = opendir(directory.c_str());
    if (!dir) return false;
    errno = 0;
    while (dirent* e = readdir(dir)) names.emplace_back(e->d_name);
    bool complete = errno == 0;
    closedir(dir);
    return complete;
}

OsError Os::removeStateFile(const std::string& path) {
    if (unlink(path.c_str()) != 0) return OsError::ofErrno(errno);
    syncDirectory(parentOf(path));
    return {};
}

} // namespace bw
