#include "player/module_reading.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <poll.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/file_handle.h"

namespace bw {
namespace {

// The decoder reads a few bytes at a time; one read of the file serves many of them.
constexpr std::size_t windowBytes = 64 << 10;
// The most one read takes, so a cancel is seen between the pieces of a long one.
constexpr std::size_t pieceBytes = 1 << 20;
// How long one wait for a slow file may keep a cancel unseen.
constexpr int pieceWaitMs = 20;

// Thrown from a read once the load is cancelled. libopenmpt goes on over a file it has read
// nothing more of (it walks a huge file's tail 8 bytes a time, whatever the reads give), so
// only unwinding through it ends the load at once; its C interface catches every exception
// and returns no module, and nothing on the way catches this type.
struct LoadCancelled {};

// What a decoder stream reads: an open file, or (none open) a module's bytes in memory.
struct StreamSource {
    FileHandle file;
    std::vector<uint8_t> bytes;
};

// The file as libopenmpt's stream callbacks see it: a regular file is read where the decoder
// seeks (through a small window), anything else (a FIFO) as it arrives; bytes in memory are
// read where the decoder seeks.
class DecoderStream {
  public:
    DecoderStream(StreamSource source, const std::function<bool()>& cancelled)
        : fd_(std::move(source.file)), cancelled_(cancelled), bytes_(std::move(source.bytes)) {
        struct stat st {};
        if (fd_.get() < 0) {
            inMemory_ = seekable_ = true;
            size_ = static_cast<int64_t>(bytes_.size());
        } else if (fstat(fd_.get(), &st) == 0 && S_ISREG(st.st_mode)) {
            seekable_ = true;
            size_ = st.st_size;
        }
    }
    bool seekable() const { return seekable_; }
    bool wasCancelled() const { return wasCancelled_; }
    int readError() const { return readError_; }

    std::size_t read(std::byte* dst, std::size_t bytes) {
        stopIfCancelled();
        if (readError_ != 0 || bytes == 0) return 0;
        return seekable_ ? readAt(dst, bytes) : readArriving(dst, bytes);
    }
    int seek(int64_t offset, int whence) {
        int64_t base = whence == OPENMPT_STREAM_SEEK_SET   ? 0
                       : whence == OPENMPT_STREAM_SEEK_CUR ? position_
                                                           : size_;
        if (!seekable_ || offset > size_ || offset < -base || base + offset > size_) return -1;
        position_ = base + offset;
        return 0;
    }
    int64_t tell() const { return seekable_ ? position_ : -1; }

  private:
    void stopIfCancelled() {
        if (wasCancelled_ || cancelled_()) {
            wasCancelled_ = true;
            throw LoadCancelled{};
        }
    }
    std::size_t readAt(std::byte* dst, std::size_t bytes) {
        bytes = std::min<std::size_t>(bytes, static_cast<std::size_t>(size_ - position_));
        if (inMemory_) {
            if (bytes > 0) std::memcpy(dst, bytes_.data() + position_, bytes);
            position_ += static_cast<int64_t>(bytes);
            return bytes;
        }
        if (bytes >= windowBytes) { // a sample's data: straight into place
            ssize_t n = preadAll(dst, std::min(bytes, pieceBytes), position_);
            if (n > 0) position_ += n;
            return n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        if (position_ < windowStart_ || position_ >= windowStart_ + windowLength_) {
            ssize_t n = preadAll(window_.data(), window_.size(), position_);
            if (n <= 0) return 0;
            windowStart_ = position_;
            windowLength_ = n;
        }
        std::size_t n = std::min<std::size_t>(
            bytes, static_cast<std::size_t>(windowStart_ + windowLength_ - position_));
        std::memcpy(dst, window_.data() + (position_ - windowStart_), n);
        position_ += static_cast<int64_t>(n);
        return n;
    }
    ssize_t preadAll(std::byte* dst, std::size_t bytes, int64_t at) {
        for (;;) {
            ssize_t n = ::pread(fd_.get(), dst, bytes, at);
            if (n >= 0) return n;
            if (errno != EINTR) {
                readError_ = errno;
                return -1;
            }
        }
    }
    std::size_t readArriving(std::byte* dst, std::size_t bytes) {
        for (;;) {
            pollfd ready{fd_.get(), POLLIN, 0};
            if (poll(&ready, 1, pieceWaitMs) > 0) {
                ssize_t n = ::read(fd_.get(), dst, std::min(bytes, pieceBytes));
                if (n >= 0) return static_cast<std::size_t>(n);
                if (errno != EAGAIN && errno != EINTR) {
                    readError_ = errno;
                    return 0;
                }
            }
            stopIfCancelled();
        }
    }

    FileHandle fd_; // first: closed however the rest is made
    const std::function<bool()>& cancelled_;
    std::vector<uint8_t> bytes_; // in memory
    bool seekable_ = false, inMemory_ = false, wasCancelled_ = false;
    int readError_ = 0;
    int64_t size_ = 0, position_ = 0;
    std::vector<std::byte> window_ = std::vector<std::byte>(windowBytes);
    int64_t windowStart_ = 0, windowLength_ = 0;
};

std::size_t readFile(void* stream, void* dst, std::size_t bytes) {
    return static_cast<DecoderStream*>(stream)->read(static_cast<std::byte*>(dst), bytes);
}
int seekFile(void* stream, int64_t offset, int whence) {
    return static_cast<DecoderStream*>(stream)->seek(offset, whence);
}
int64_t tellFile(void* stream) {
    return static_cast<DecoderStream*>(stream)->tell();
}

constexpr const char* noDecoder = "libopenmpt not found";

ModuleLoad failure(std::string reason) {
    return {ModuleLoad::failed, std::move(reason), nullptr};
}

int openModule(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

ModuleLoad openFailure() {
    return failure(std::string("cannot open: ") + std::strerror(errno));
}

// Loads from a file this call closes, or from bytes in memory.
ModuleLoad loadOpenModule(const OpenmptLibrary* lib, StreamSource source,
                          const std::function<bool()>& cancelled) {
    if (!lib) {
        return failure(noDecoder);
    }
    try {
        DecoderStream file(std::move(source), cancelled);
        openmpt_stream_callbacks callbacks{readFile, nullptr, nullptr};
        if (file.seekable()) {
            callbacks.seek = seekFile;
            callbacks.tell = tellFile;
        }
        int error = 0;
        // The decoder's log goes nowhere: a line on standard error would garble the screen.
        OpenModule module(lib->openmpt_module_create2(
            callbacks, &file, lib->openmpt_log_func_silent, nullptr, lib->openmpt_error_func_ignore,
            nullptr, &error, nullptr, nullptr));
        if (file.wasCancelled()) return {ModuleLoad::cancelled, {}, nullptr};
        if (file.readError() != 0)
            return failure(std::string("cannot read: ") + std::strerror(file.readError()));
        if (error == OPENMPT_ERROR_OUT_OF_MEMORY) return failure("not enough memory");
        if (!module) return failure("cannot decode this file");
        return {ModuleLoad::loaded, {}, std::move(module)};
    } catch (const std::bad_alloc&) {
        return failure("not enough memory");
    }
}

} // namespace

ModuleLoad loadModule(const std::string& path, const std::function<bool()>& cancelled) {
    return loadModuleWith(openmptLibrary(), path, cancelled);
}

ModuleLoad loadModuleWith(const OpenmptLibrary* lib, const std::string& path,
                          const std::function<bool()>& cancelled) {
    FileHandle file(openModule(path));
    return file.isOpen() ? loadOpenModule(lib, {std::move(file), {}}, cancelled) : openFailure();
}

namespace {

// A module whose bytes come whole from `readBytes`.
ModuleLoad loadReadBytes(const OpenmptLibrary* lib, const ModuleBytesReader& readBytes,
                         const std::function<bool()>& cancelled) {
    if (!lib) return failure(noDecoder); // nothing inflated for nothing
    StreamSource source;
    try {
        auto bytes = readBytes(cancelled);
        if (cancelled()) return {ModuleLoad::cancelled, {}, nullptr};
        if (!bytes) return failure(bytes.fault().text());
        source.bytes = std::move(*bytes);
    } catch (const std::bad_alloc&) {
        return failure("not enough memory");
    }
    return loadOpenModule(lib, std::move(source), cancelled);
}

// What the loading thread and the thread waiting for it share; the last to let go frees it.
struct AsideLoad {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    ModuleLoad result;
    std::atomic<bool> abandoned = false;
};

} // namespace

ModuleLoad loadModuleAside(const std::string& path, const std::function<bool()>& cancelled,
                           const std::shared_ptr<std::atomic<int>>& running,
                           ModuleBytesReader readBytes) {
    auto load = std::make_shared<AsideLoad>();
    // A file is opened here: what cannot be opened says so at once.
    FileHandle file;
    if (!readBytes && (file.reset(openModule(path)), !file.isOpen())) return openFailure();
    ++*running;
    try {
        std::thread([load, file = std::move(file), readBytes = std::move(readBytes),
                     running]() mutable {
            std::function<bool()> abandoned = [&] { return load->abandoned.load(); };
            const OpenmptLibrary* lib = openmptLibrary();
            ModuleLoad result = readBytes ? loadReadBytes(lib, readBytes, abandoned)
                                          : loadOpenModule(lib, {std::move(file), {}}, abandoned);
            {
                std::lock_guard lock(load->mutex);
                if (load->abandoned)
                    result = {}; // the module goes here, before the load counts as ended
                else
                    load->result = std::move(result);
                load->finished = true;
            }
            load->done.notify_all();
            --*running;
        }).detach();
    } catch (const std::system_error&) {
        --*running;
        return failure("not enough memory");
    }
    std::unique_lock lock(load->mutex);
    while (!load->done.wait_for(lock, std::chrono::milliseconds(pieceWaitMs),
                                [&] { return load->finished; })) {
        if (cancelled()) {
            load->abandoned = true;
            return {ModuleLoad::cancelled, {}, nullptr};
        }
    }
    return std::move(load->result);
}

} // namespace bw
