#include "program/playing_control.h"

#include <cmath>

#include "program/program.h"

namespace bw {
namespace {

void playCurrent(Program& p) {
    Playing& playing = p.playing;
    playing.file = p.state.currentIndex;
    playing.status.clear();
    // A folder row has nothing to play: the sound stops until a file is current again.
    if (!p.onFile()) return p.playback->stop();
    playing.request = p.playback->play(p.current().realName, p.current().member);
}

// Playing off; with `wait`, once nothing plays any more. Without, the key loop goes on at
// once while the audio thread lets go (it may be busy decoding a big file).
void turnOff(Program& p, bool wait) {
    Playing& playing = p.playing;
    bool wasOn = playing.on;
    playing.on = false;
    playing.file = 0;
    playing.status.clear();
    if (!wasOn || p.playback == nullptr) return;
    if (wait)
        p.playback->stopAndWait();
    else
        p.playback->stop();
}

} // namespace

void togglePlaying(Program& p) {
    Playing& playing = p.playing;
    if (playing.on) {
        turnOff(p, false);
        return;
    }
    playing.on = true;
    if (p.playback == nullptr) {
        playing.status = "No sound: no device";
        return;
    }
    playCurrent(p);
}

void followCursor(Program& p) {
    Playing& playing = p.playing;
    if (!playing.on || p.playback == nullptr || playing.file == p.state.currentIndex) return;
    playCurrent(p);
}

void stopPlaying(Program& p) {
    turnOff(p, true);
}

bool refreshPlayingStatus(Program& p) {
    Playing& playing = p.playing;
    if (!playing.on || p.playback == nullptr) return false;
    PlayerStatus s = p.playback->status();
    if (s.request != playing.request) return true; // the thread has not taken the ask up yet
    switch (s.state) {
    case PlayerStatus::loading:
        playing.status = "Loading";
        return true;
    case PlayerStatus::playing:
        playing.status = "Playing " + clockText(s.position) + " / " + clockText(s.duration);
        return true;
    case PlayerStatus::failed:
        playing.status = "No sound: " + s.reason;
        return false;
    case PlayerStatus::ended:
    case PlayerStatus::idle:
        break;
    }
    // The song is over: playing goes off as if Alt-P had been pressed.
    turnOff(p, false);
    return false;
}

std::string clockText(double seconds) {
    long whole = std::isfinite(seconds) && seconds > 0 ? static_cast<long>(seconds) : 0;
    std::string s = std::to_string(whole % 60);
    return std::to_string(whole / 60) + ":" + (s.size() < 2 ? "0" : "") + s;
}

} // namespace bw
