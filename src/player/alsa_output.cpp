#include "player/alsa_output.h"

#include <cerrno>

#include "libraries/alsa_library.h"

namespace bw {
namespace {

// The library writes its complaints to standard error, which would garble the screen.
extern "C" void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

constexpr unsigned preferredRate = 48000;
// Low enough that a move is heard within about a tenth of a second.
constexpr unsigned latencyMicroseconds = 40000;

class AlsaOutput : public AudioOutput {
  public:
    explicit AlsaOutput(const AlsaLibrary* lib) : lib_(lib) {}
    ~AlsaOutput() override { close(); }

    Fault open() override {
        close();
        if (!lib_) return Fault("ALSA not found");
        lib_->snd_lib_error_set_handler(quietAlsa);
        // Opened without waiting, so a device in use answers at once instead of holding the
        // thread until it is free; the writes then block as usual.
        int error = lib_->snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
        if (error == -EBUSY) {
            pcm_ = nullptr;
            return Fault(reasonOf(error));
        }
        if (error < 0) {
            pcm_ = nullptr;
            return Fault("no device");
        }
        error = lib_->snd_pcm_nonblock(pcm_, 0);
        if (error == 0)
            error =
                lib_->snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
                                         preferredRate, 1, latencyMicroseconds);
        snd_pcm_uframes_t buffer = 0, period = 0;
        if (error == 0) error = lib_->snd_pcm_get_params(pcm_, &buffer, &period);
        if (error < 0) {
            close();
            return Fault(reasonOf(error));
        }
        period_ = period > 0 ? period : 256;
        return {};
    }

    int rate() const override { return static_cast<int>(preferredRate); }
    std::size_t periodFrames() const override { return period_; }

    Fault write(const int16_t* stereo, std::size_t frames) override {
        while (frames > 0) {
            snd_pcm_sframes_t n = lib_->snd_pcm_writei(pcm_, stereo, frames);
            if (n < 0) {
                // An underrun or a suspend is mended; anything else ends playing.
                int error = lib_->snd_pcm_recover(pcm_, static_cast<int>(n), 1);
                if (error < 0) return Fault(reasonOf(error));
                continue;
            }
            stereo += 2 * n;
            frames -= static_cast<std::size_t>(n);
        }
        return {};
    }

    void discard() override {
        if (pcm_ == nullptr) return;
        lib_->snd_pcm_drop(pcm_);
        lib_->snd_pcm_prepare(pcm_);
    }

    void drain() override {
        if (pcm_ != nullptr) lib_->snd_pcm_drain(pcm_);
    }

    void close() override {
        if (pcm_ == nullptr) return;
        lib_->snd_pcm_drop(pcm_);
        lib_->snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }

  private:
    std::string reasonOf(int error) const { return lib_->snd_strerror(error); }

    const AlsaLibrary* lib_;
    snd_pcm_t* pcm_ = nullptr;
    std::size_t period_ = 256;
};

} // namespace

std::unique_ptr<AudioOutput> makeAlsaOutput() {
    return makeAlsaOutputWith(alsaLibrary());
}

std::unique_ptr<AudioOutput> makeAlsaOutputWith(const AlsaLibrary* lib) {
    return std::make_unique<AlsaOutput>(lib);
}

} // namespace bw
