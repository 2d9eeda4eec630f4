#include "player/module_reading.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw {
namespace {

constexpr std::size_t pieceBytes = 1 << 20;
// How long one wait for a slow file may keep a cancel unseen.
constexpr int pieceWaitMs = 20;

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

ModuleReading failure(const char* what, int error) {
    return {ModuleReading::failed, std::string(what) + std::strerror(error)};
}

} // namespace

ModuleReading readModuleBytes(const std::string& path, std::vector<std::byte>& out,
                              const std::function<bool()>& cancelled) {
    out.clear();
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) return failure("cannot open: ", errno);
    try {
        std::vector<std::byte> piece(pieceBytes);
        struct stat st {};
        if (fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode))
            out.reserve(static_cast<std::size_t>(st.st_size));
        for (;;) {
            if (cancelled()) return {ModuleReading::cancelled, {}};
            pollfd ready{file.get(), POLLIN, 0};
            if (poll(&ready, 1, pieceWaitMs) == 0) continue;
            ssize_t n = ::read(file.get(), piece.data(), piece.size());
            if (n > 0) out.insert(out.end(), piece.begin(), piece.begin() + n);
            if (n == 0) break;
            if (n < 0 && errno != EAGAIN && errno != EINTR) return failure("cannot read: ", errno);
        }
    } catch (const std::bad_alloc&) {
        out = {};
        return {ModuleReading::failed, "not enough memory"};
    }
    return {};
}

} // namespace bw
