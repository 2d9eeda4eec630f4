/*
 * Runs one audio thread that serves a single slot of asks: play and the stops overwrite the slot
 * under the mutex with the next number and wake the thread, so an ask not yet taken up is simply
 * replaced. The thread works on a copy without the mutex and polls superseded() to leave a load or
 * a song once the number has moved on. Status goes back through report() under the ask's number,
 * and done_ releases the waiting stops. The device can stay open from one song to the next.
 */
#include "player/player.h"

#include <new>
#include <vector>

#include "player/module_reading.h"

namespace bw {

Player::Player(OutputMaker makeOutput, MemberReader readMember)
    : makeOutput_(std::move(makeOutput)), readMember_(std::move(readMember)),
      thread_([this] { run(); }) {}

Player::~Player() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    asked_.notify_all();
    thread_.join();
}

uint64_t Player::play(const std::string& path, const std::string& member) {
    uint64_t number;
    {
        std::lock_guard lock(mutex_);
        number = ask_.number + 1;
        ask_ = {number, true, path, member};
    }
    asked_.notify_all();
    return number;
}

uint64_t Player::askStop() {
    ask_ = {ask_.number + 1, false, {}, {}};
    asked_.notify_all();
    return ask_.number;
}

void Player::stop() {
    std::lock_guard lock(mutex_);
    askStop();
}

void Player::stopAndWait() {
    std::unique_lock lock(mutex_);
    const uint64_t number = askStop();
    // Not ==, since a newer ask can replace this stop before the thread wakes: with stop 4
    // replaced by play 5, done_ goes from 3 straight to 5.
    answered_.wait(lock, [&] { return done_ >= number; });
}

bool Player::stopWithin(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    const uint64_t number = askStop();
    return answered_.wait_for(lock, limit, [&] { return done_ >= number; }) && *loadsLeft_ == 0;
}

PlayerStatus Player::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

// Takes the mutex itself, so a caller must not hold it.
bool Player::superseded(uint64_t number) const {
    std::lock_guard lock(mutex_);
    return quit_ || ask_.number != number;
}

void Player::report(const PlayerStatus& s) {
    std::lock_guard lock(mutex_);
    status_ = s;
}

void Player::closeOutput() {
    if (output_ && outputOpen_) output_->close();
    outputOpen_ = false;
}

void Player::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Comparing numbers also catches an ask made while the thread was busy, whose notify found
        // nobody waiting.
        asked_.wait(lock, [&] { return quit_ || ask_.number != done_; });
        if (quit_) break;
        Ask ask = ask_;
        lock.unlock();
        if (ask.play) {
            playFile(ask);
        } else {
            closeOutput();
            report({PlayerStatus::idle, ask.number, {}, 0, 0});
        }
        lock.lock();
        done_ = ask.number;
        answered_.notify_all();
    }
    lock.unlock();
    closeOutput();
}

void Player::playFile(const Ask& ask) {
    const uint64_t number = ask.number;
    auto fail = [&](std::string reason) {
        report({PlayerStatus::failed, number, std::move(reason), 0, 0});
    };
    report({PlayerStatus::loading, number, {}, 0, 0});
    try {
        // The device first: without one, not a byte of the module is read.
        if (!output_) output_ = makeOutput_();
        const bool wasOpen = outputOpen_;
        if (outputOpen_) {
            output_->discard();
        } else {
            if (Fault fault = output_->open()) return fail(fault.why());
            outputOpen_ = true;
        }
        // A device opened for a module that cannot play is not held.
        auto failLoad = [&](std::string reason) {
            if (!wasOpen) closeOutput();
            fail(std::move(reason));
        };
        ModuleBytesReader readBytes;
        // The reader holds copies of readMember_ and the ask, because a cancelled load can still
        // run after playFile has returned.
        if (!ask.member.empty())
            readBytes =
                [read = readMember_,
                 ask](const std::function<bool()>& cancelled) -> Outcome<std::vector<uint8_t>> {
                if (!read) return Fault("cannot unpack");
                return read(ask.path, ask.member, cancelled);
            };
        ModuleLoad load = loadModuleAside(
            ask.path, [&] { return superseded(number); }, loadsLeft_, std::move(readBytes));
        // Nothing is reported and the device is left as it is: the newer ask sets the status, and
        // closes the device or plays on through it.
        if (load.outcome == ModuleLoad::cancelled) return;
        if (load.outcome == ModuleLoad::failed) return failLoad(load.reason);
        openmpt_module* module = load.module.get();
        if (superseded(number)) return;

        const OpenmptLibrary& lib = *openmptLibrary(); // there since it made the module
        const double duration = lib.openmpt_module_get_duration_seconds(module);
        report({PlayerStatus::playing, number, {}, 0, duration});
        // Two samples to a frame, left and right: a period of 1024 frames needs 2048.
        std::vector<int16_t> frames(2 * output_->periodFrames());
        const int rate = output_->rate();
        while (!superseded(number)) {
            std::size_t n = lib.openmpt_module_read_interleaved_stereo(
                module, rate, output_->periodFrames(), frames.data());
            // Zero frames mean the song is over. The device stays open until a later ask;
            // refreshPlayingStatus answers `ended` with a stop, which closes it.
            if (n == 0) {
                output_->drain();
                report({PlayerStatus::ended, number, {}, duration, duration});
                return;
            }
            if (Fault fault = output_->write(frames.data(), n)) {
                closeOutput();
                return fail(fault.why());
            }
            report({PlayerStatus::playing,
                    number,
                    {},
                    lib.openmpt_module_get_position_seconds(module),
                    duration});
        }
    } catch (const std::bad_alloc&) {
        // Caught here so that the thread lives on and run() still sets done_.
        fail("not enough memory");
    }
}

} // namespace bw
